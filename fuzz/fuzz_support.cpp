/*
 * Brings the engine to a known state for a fuzz input, screens input text and checks the position
 * on the board. fuzz_reset runs the one-time start-up itself, so a target may call it first; the
 * text screening touches no engine state. fuzz_check_position works on the global board and move
 * stack, so it needs a started engine, and it reports a fault by aborting the process.
 */
#include "fuzz/fuzz_support.h"

#include <cstdio>
#include <cstring>

#include "board/attack.h"
#include "board/board.h"
#include "board/fen.h"
#include "board/keys.h"
#include "eval/activity.h"
#include "eval/material.h"
#include "eval/pesto.h"
#include "front/game.h"
#include "front/reader.h"
#include "front/startup.h"
#include "front/xboard_poll.h"
#include "front/uci.h"
#include "front/xboard.h"
#include "nn/accumulator.h"
#include "nn/network.h"
#include "runtime/numbers.h"
#include "runtime/settings.h"
#include "search/driver.h"
#include "search/polling.h"
#include "search/position_setup.h"
#include "search/strength.h"
#include "search/table_setup.h"
#include "search/tt.h"
#include "eval/evaluate.h"

// Later calls return at once, so a target can call this for every input and still find the
// position the last one left.
void fuzz_start_engine() {
  static bool done = false;
  if (done) return;
  done = true;
  generate_zobrist_keys();
  hash_size_mb = 8;
  prepare_engine_tables(network_builtin);
  install_dialect_polls();
  set_up_position(start_position_fen);
}

void fuzz_reset(int protocol) {
  fuzz_start_engine();
  // Set up as UCI does, which keeps the hash tables (clearing them at every
  // input would cost more than most inputs).
  protocol_mode = protocol_uci;
  set_up_position(start_position_fen);
  protocol_mode = protocol;
  search_mode = search_idle;
  stop_search = 0;
  ponder_now = 0;
  // One clock step is 2^24 = 16,777,216 ms, so the console's 2000 ms are used up at the next
  // reading.
  time_budget_ms = protocol == 0 ? 2000 : no_time_limit;
  max_search_depth = max_depth;
  computer_side = colour_empty;
  pending_command_ready = 0;
  ponder_time_received = 0;
  stop_request = 0;
  ponderhit_request = 0;
  position_set = 0;
  incremental_position = 0;
  xboard_reset_time_control();
  hash_size_mb = 8;
  move_overhead_ms = 15;
  multipv_setting = 1;
  uci_ponder = 1;
  post_thinking = protocol == 0 ? 1 : 0;
  ponder_allowed = 0;
  // UCI searches stop at depth 2, as a strength limit would stop them.
  strength_depth_limit = protocol == 2 ? 2 : 0;
}

// NUL bytes stay in the string; fuzz_input_refused cuts each line at its first one.
std::string fuzz_text(const uint8_t* data, size_t size) { return std::string((const char*)data, size); }

std::string fuzz_first_word(const std::string& line) {
  size_t a = 0;
  while (a < line.size() && (line[a] == ' ' || line[a] == '\t')) ++a;
  size_t b = a;
  while (b < line.size() && line[b] != ' ' && line[b] != '\t' && line[b] != '\r' && line[b] != '\n' && line[b]) ++b;
  return line.substr(a, b - a);
}

int fuzz_input_refused(const std::string& text) {
  size_t at = 0;
  // With <= an empty text or a final newline gives one more, empty line; then at becomes size + 1
  // and the loop ends.
  while (at <= text.size()) {
    size_t nl = text.find('\n', at);
    if (nl == std::string::npos) nl = text.size();
    std::string line = text.substr(at, nl - at);
    line = line.substr(0, std::strlen(line.c_str()));
    const std::string word = fuzz_first_word(line);
    if (word == "quit" || word == "bench" || word == "test" || word == "convert") return 1;
    if (word == "perft") {
      int n = 0;
      // Only blanks can precede the first word, so this finds that word and + 5 skips its letters:
      // "perft 3" is refused, "perft 2" passes.
      const size_t p = line.find("perft");
      if (read_clamped_int(line.c_str() + p + 5, -1000000000, 1000000000, &n) && n > 2) return 1;
    }
    // xboard re-sizes the tables at once; UCI only at a later command.
    const size_t p = line.find("Hash_Size=");
    int n = 0;
    // The option counts wherever it stands in the line, and + 10 skips "Hash_Size=": 16 passes, 17
    // is refused.
    if (p != std::string::npos && read_clamped_int(line.c_str() + p + 10, INT32_MIN, INT32_MAX, &n) && n > 16) return 1;
    at = nl + 1;
  }
  return 0;
}

#include <cstdlib>

#include "board/makemove.h"
#include "board/movegen.h"

namespace {

// When a check fails between apply_move and undo_move, the FEN printed is the position after the
// move.
void fail(const char* what) {
  char fen[128];
  position_to_fen(fen);
  std::fprintf(stderr, "fuzz check failed: %s in %s\n", what, fen);
  std::abort();
}

}  // namespace

void fuzz_check_position() {
  if (const char* reason = validate_position()) fail(reason);
  if (hash_key != compute_position_key()) fail("hash key differs from a fresh one");
  char fen[128], again[128];
  position_to_fen(fen);
  // Every legal move, made and taken back, keeps the key in step and leaves
  // the position as it was.
  ply = 0;
  ply_move_start[0] = 0;
  generate_moves();
  const int first = ply_move_start[0], last = ply_move_start[1];
  for (int i = first; i < last; ++i) {
    const packed_move m = move_stack[i].move;
    // A move that apply_move refuses is skipped without undo_move.
    if (!apply_move(m)) continue;
    if (hash_key != compute_position_key()) fail("key after a move differs from a fresh one");
    // The turn has passed by now, so the side that moved is side_not_to_move.
    if (in_check(side_not_to_move)) fail("a made move leaves its own king attacked");
    undo_move();
    position_to_fen(again);
    if (std::strcmp(fen, again)) fail("take-back changed the position");
  }
  ply = 0;
  // The written FEN reads back to itself.
  if (!set_position_from_fen(fen)) fail("written FEN refused");
  position_to_fen(again);
  if (std::strcmp(fen, again)) fail("written FEN reads back differently");
}
