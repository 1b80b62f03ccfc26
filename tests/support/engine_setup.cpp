/*
 * Puts the engine's global state where a test wants it: tables prepared once, then a position, a
 * move or the limits of a search. These helpers share the current position, ply and move_stack, so
 * each call starts from what the one before it left. setup_fen also triggers the one-time
 * preparation.
 */
#include "tests/support/engine_setup.h"

#include <gtest/gtest.h>

#include <cstring>

#include "board/fen.h"
#include "tests/support/engine_tables.h"
#include "board/keys.h"
#include "eval/pesto.h"
#include "runtime/settings.h"
#include "search/strength.h"
#include "nn/accumulator.h"
#include "nn/network.h"
#include "search/position_setup.h"
#include "search/tt.h"

void init_engine_for_tests() {
  static bool done = false;
  if (done) return;
  done = true;
  prepare_engine();
  // Only the first call sets the start position; later calls leave the current one alone.
  set_up_position(start_position_fen);
}

void restore_builtin_network() {
  std::memcpy(&network_image, &builtin_network_image, nn_image_size);
  prepare_forward_weights();
}

void setup_fen(const char* fen) {
  init_engine_for_tests();
  // A rejected FEN returns from this function only; the calling test runs on.
  ASSERT_EQ(set_up_position(fen), 1) << fen;
}

#include "board/makemove.h"
#include "board/movegen.h"
#include "board/movetext.h"

packed_move find_move(const char* text) {
  const int saved_ply = ply;
  const int index = parse_move_text(text);
  // The result is an index into move_stack, negative when no move matches; ply is put back so that
  // a lookup leaves it unchanged.
  ply = saved_ply;
  return index < 0 ? 0 : move_stack[index].move;
}

int play(const char* text) {
  const packed_move m = find_move(text);
  return m ? apply_move(m) : 0;
}

#include <algorithm>

#include "runtime/settings.h"
#include "search/driver.h"

std::string current_fen() {
  char text[128];
  position_to_fen(text);
  return text;
}

std::string move_text(packed_move m) {
  char text[move_text_size];
  return format_move_text(m, text);
}

std::vector<packed_move> legal_moves() {
  ply = 0;
  generate_moves();
  // Copied out first, so that the loop does not depend on move_stack while moves are made and
  // undone.
  const std::vector<scored_move> generated(move_stack + ply_move_start[ply], move_stack + ply_move_start[ply + 1]);
  std::vector<packed_move> legal;
  for (const scored_move& m : generated)
    if (apply_move(m.move)) {
      // Only a move that apply_move accepted is taken back.
      undo_move();
      legal.push_back(m.move);
    }
  return legal;
}

bool contains(const std::vector<packed_move>& moves, packed_move m) {
  return std::find(moves.begin(), moves.end(), m) != moves.end();
}

void prepare_fixed_depth(int depth) {
  protocol_mode = 0;
  post_thinking = 0;
  // Stays 1 on return; search_fixed_depth clears it after its search.
  search_mode = 1;
  time_budget_ms = no_time_limit;
  max_search_depth = depth;
}

void search_fixed_depth(int depth) {
  prepare_fixed_depth(depth);
  find_best_move();
  search_mode = 0;
}

void prepare_node_search(int at_ply) {
  protocol_mode = 0;
  search_mode = 1;
  stop_search = 0;
  follow_pv = 0;
  iteration_depth = 1;
  node_check_mask = 0xFFFF;
  node_count = 1;
  seldepth = 0;
  ply = at_ply;
  ply_move_start[at_ply] = 0;
}

void reset_strength_settings() {
  strength_mode_random = 0;
  skill_level = 100;
  uci_limit_strength = 0;
  uci_elo = 2900;
  elo_type_fide = 1;
  random_easy_level = 2;
  level_elo = 0;
  random_move_mode = 0;
  strength_depth_limit = 0;
  weakness = 0;
  last_strength_message[0] = '\0';
}
