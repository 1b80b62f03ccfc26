/*
 * Judges the engine's global position: the count from legal_moves goes into game_rules_state,
 * whose state rules_result_for_white turns into a result.
 */
#include "tools/common/game_rules.h"

#include "board/attack.h"
#include "board/makemove.h"
#include "board/movegen.h"

int legal_moves(packed_move* out, int capacity) {
  ply = 0;
  generate_moves();
  int n = 0;
  const int first = ply_move_start[0], last = ply_move_start[1];
  for (int i = first; i < last && n < capacity; ++i) {
    const packed_move m = move_stack[i].move;
    // A refused move needs no undo; an accepted one is taken back at once, so the board ends as it
    // began.
    if (!apply_move(m)) continue;
    undo_move();
    out[n++] = m;
  }
  return n;
}

int insufficient_material() {
  for (int c = 0; c < 2; ++c)
    if (piece_count[c][piece_pawn] || piece_count[c][piece_rook] || piece_count[c][piece_queen]) return 0;
  const int minors = piece_count[0][piece_knight] + piece_count[0][piece_bishop] + piece_count[1][piece_knight] +
                     piece_count[1][piece_bishop];
  // Two minor pieces already count as enough, even one knight on each side.
  return minors <= 1;
}

rules_state game_rules_state(int legal_move_count) {
  if (legal_move_count == 0) return in_check(side_to_move) ? rules_mate : rules_stalemate;
  if (fifty_counter >= 100) return rules_fifty_moves;
  if (count_repetitions() >= 2) return rules_repetition;
  if (insufficient_material()) return rules_dead_material;
  return rules_going;
}

int rules_result_for_white(rules_state state, int side) {
  if (state == rules_going) return -1;
  // The side to move is the one mated, so the other side has won.
  if (state == rules_mate) return side == colour_white ? 0 : 2;
  return 1;
}
