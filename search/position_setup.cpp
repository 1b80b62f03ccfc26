#include "search/position_setup.h"

#include <cstring>

#include "board/fen.h"
#include "board/move_order.h"
#include "book/book.h"
#include "runtime/settings.h"
#include "search/driver.h"
#include "search/tt.h"

void reset_search_after_setup() {
  std::memset(history_scores, 0, sizeof history_scores);
  ponder_now = 0;
  book_miss_count = 0;
  // In the UCI dialect the tables survive a set-up (the interface sends the
  // whole game as a new position before every move).
  if (protocol_mode != protocol_uci) {
    clear_hash_tables();
    search_counter = 0;
  }
}

int set_up_position(const char* fen) {
  if (!set_position_from_fen(fen)) return 0;
  reset_search_after_setup();
  return 1;
}

int set_up_position_by_edit(int (*next_line)(char* line, int size)) {
  if (!edit_board_xboard(next_line)) return 0;
  reset_search_after_setup();
  return 1;
}
