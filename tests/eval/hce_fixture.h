// Shared set-up of the hand-crafted evaluation tests: positions in
// hand-crafted mode, square names, and the working sums cleared.
#pragma once
#include <gtest/gtest.h>

#include "board/board.h"
#include "eval/evaluate.h"
#include "eval/hce.h"
#include "eval/pawns.h"
#include "eval/pieces.h"
#include "tests/support/engine_setup.h"

// Square number of a name such as "e4" (a8 = 0).
inline int sq(const char* name) { return (8 - (name[1] - '0')) * 8 + (name[0] - 'a'); }

// Sets up a position in hand-crafted mode with the material sums and the
// pawn rank table filled and every working sum at 0.
inline void setup_hce_position(const char* fen) {
  init_engine_for_tests();
  set_evaluation_mode(0);
  setup_fen(fen);
  compute_material_sums();
  fill_pawn_rank_table();
  for (int c = 0; c < 2; ++c) {
    mg_score[c] = eg_score[c] = contact_score[c] = 0;
    king_attack_counters[c] = {0, 0};
    invasion_count[c] = invasion_weight[c] = 0;
    bishop_shade[c] = 0;
  }
}
