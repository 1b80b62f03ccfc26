// Random playouts: after every move and every take-back the incrementally
// kept key, piece-square sums, phase, piece lists and accumulator equal
// their from-scratch values.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>

#include "board/fen.h"
#include "board/keys.h"
#include "board/makemove.h"
#include "board/movegen.h"
#include "board/movetext.h"
#include "eval/pesto.h"
#include "runtime/settings.h"
#include "nn/accumulator.h"
#include "tests/support/engine_setup.h"

namespace {

// Lists, counts and king squares agree with the square arrays, and every
// list is compact.
::testing::AssertionResult lists_match_board() {
  int seen[64] = {};
  for (int c = 0; c < 2; ++c) {
    for (int t = 0; t < 6; ++t) {
      const int* list = piece_list[c][t];
      int used = 0;
      while (used < list_slots && list[used] != free_slot) {
        const int s = list[used];
        if (s < 0 || s > 63 || square_colour[s] != c || square_piece[s] != t)
          return ::testing::AssertionFailure() << "list entry " << s << " of " << c << "/" << t;
        ++seen[s];
        ++used;
      }
      for (int i = used; i < list_slots; ++i)
        if (list[i] != free_slot) return ::testing::AssertionFailure() << "gap in list " << c << "/" << t;
      if (t < 5 && used != piece_count[c][t]) return ::testing::AssertionFailure() << "count " << c << "/" << t;
      if (t == 5 && (used != 1 || list[0] != king_square[c])) return ::testing::AssertionFailure() << "king " << c;
    }
  }
  for (int s = 0; s < 64; ++s)
    if ((square_piece[s] < 6) != (seen[s] == 1)) return ::testing::AssertionFailure() << "square " << s;
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult derived_state_matches(bool hce) {
  if (hash_key != compute_position_key()) return ::testing::AssertionFailure() << "hash key";
  auto lists = lists_match_board();
  if (!lists) return lists;
  if (hce) {
    int mg[2] = {}, eg[2] = {}, phase = 0;
    for (int s = 0; s < 64; ++s) {
      const int t = square_piece[s];
      if (t > 5) continue;
      const int c = square_colour[s];
      mg[c] += pesto_mg_table[c * 6 + t][s];
      eg[c] += pesto_eg_table[c * 6 + t][s];
      phase += phase_weight[t];
    }
    if (mg[0] != pesto_mg_sum[0] || mg[1] != pesto_mg_sum[1] || eg[0] != pesto_eg_sum[0] ||
        eg[1] != pesto_eg_sum[1])
      return ::testing::AssertionFailure() << "piece-square sums";
    if (phase != phase_counter) return ::testing::AssertionFailure() << "phase";
  }
  static nn_accumulator saved;
  saved = *up_to_date_accumulator();
  refresh_accumulator();
  const bool same = std::memcmp(&saved, current_accumulator, sizeof saved) == 0;
  *current_accumulator = saved;
  if (!same) return ::testing::AssertionFailure() << "accumulator";
  return ::testing::AssertionSuccess();
}

const char* playout_starts[] = {
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
    "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
    "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8",
    "4k3/1P4P1/8/3pP3/8/8/1p4p1/4K3 w - d6 0 1",
};

TEST(Incremental, RandomPlayoutsKeepEveryDerivedValueExact) {
  init_engine_for_tests();
  std::mt19937 rng(20261231);
  for (int mode = 0; mode < 2; ++mode) {
    use_nn = mode == 0 ? 1 : 0;
    const bool hce = use_nn == 0;
    for (const char* fen : playout_starts) {
      for (int game = 0; game < 6; ++game) {
        setup_fen(fen);
        ASSERT_TRUE(derived_state_matches(hce)) << fen;
        int made = 0;
        for (int step = 0; step < 120; ++step) {
          generate_moves();
          const int first = ply_move_start[ply], last = ply_move_start[ply + 1];
          // Try every move once (make, check, take back) at a few plies.
          if (step % 10 == 0) {
            for (int i = first; i < last; ++i) {
              const packed_move m = move_stack[i].move;
              const int captured_square = move_to(m);
              const int captured = square_piece[captured_square];
              if (!apply_move(m)) {
                ASSERT_TRUE(derived_state_matches(hce)) << fen << " after refused move";
                continue;
              }
              ASSERT_TRUE(derived_state_matches(hce)) << fen;
              undo_move();
              ASSERT_TRUE(derived_state_matches(hce)) << fen << " after take-back";
              if (captured < 5 && (move_flags(m) & move_capture) && !(move_flags(m) & move_en_passant)) {
                const int* list = piece_list[side_not_to_move][captured];
                const int n = piece_count[side_not_to_move][captured];
                ASSERT_EQ(list[n - 1], captured_square) << "captured piece comes back last";
              }
            }
          }
          // Play a random legal move; stop at mate or stalemate.
          int legal[256], count = 0;
          for (int i = first; i < last && count < 256; ++i)
            if (apply_move(move_stack[i].move)) {
              legal[count++] = i;
              undo_move();
            }
          if (count == 0) break;
          ASSERT_EQ(apply_move(move_stack[legal[rng() % count]].move), 1);
          ++made;
          ASSERT_TRUE(derived_state_matches(hce)) << fen << " step " << step;
        }
        for (; made > 0; --made) {
          undo_move();
          ASSERT_TRUE(derived_state_matches(hce)) << fen << " unwinding";
        }
        EXPECT_EQ(ply, 0);
      }
    }
  }
  use_nn = 1;
}

}  // namespace
