#include "tests/support/engine_setup.h"

#include <gtest/gtest.h>

#include "board/fen.h"
#include "board/keys.h"
#include "eval/pesto.h"
#include "front/settings.h"
#include "nn/accumulator.h"
#include "nn/network.h"
#include "search/tt.h"

void init_engine_for_tests() {
  static bool done = false;
  if (done) return;
  done = true;
  generate_zobrist_keys();
  init_pesto_tables();
  nn_load_from_memory(&builtin_network_image, nn_image_size);
  network_not_ready = 0;
  allocate_accumulator_stack();
  hash_size_mb = 16;
  size_hash_tables();
  allocate_hash_tables();
  init_pawn_hash_keys();
  clear_hash_tables();
  set_position_from_fen(start_position_fen);
}

void setup_fen(const char* fen) {
  init_engine_for_tests();
  ASSERT_EQ(set_position_from_fen(fen), 1) << fen;
}

#include "board/makemove.h"
#include "board/movegen.h"
#include "board/movetext.h"

packed_move find_move(const char* text) {
  const int saved_ply = ply;
  const int index = parse_move_text(text);
  ply = saved_ply;
  return index < 0 ? 0 : move_stack[index].move;
}

int play(const char* text) {
  const packed_move m = find_move(text);
  return m ? apply_move(m) : 0;
}
