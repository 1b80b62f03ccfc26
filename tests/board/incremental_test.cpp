// Random playouts: after every move and every take-back the incrementally
// kept key, piece-square sums, phase, piece lists and accumulator equal
// their from-scratch values.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>

#include "board/fen.h"
#include "board/invariants.h"
#include "board/keys.h"
#include "board/makemove.h"
#include "board/movegen.h"
#include "board/movetext.h"
#include "board/psqt.h"
#include "eval/pesto.h"
#include "runtime/settings.h"
#include "nn/accumulator.h"
#include "tests/support/engine_setup.h"

namespace {

::testing::AssertionResult derived_state_matches(bool hce) {
  // The current entry is brought up to date first, as an evaluation would:
  // the check then compares it with a rebuild.
  up_to_date_accumulator();
  if (const char* fault = position_invariant_fault(hce)) return ::testing::AssertionFailure() << fault;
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

// The check itself finds each kind of fault: one value corrupted at a time
// in a consistent position, then put back.
TEST(Incremental, InvariantCheckNamesTheBrokenValue) {
  init_engine_for_tests();
  use_nn = 0;
  setup_fen("r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1");
  up_to_date_accumulator();
  ASSERT_EQ(position_invariant_fault(true), nullptr);
  struct corruption {
    const char* fault;
    int* value;
    int change;
  };
  const int knight_slot = piece_count[colour_white][piece_knight] - 1;
  const corruption cases[] = {
      {"a list entry", &piece_list[colour_white][piece_knight][knight_slot], 1},
      {"a gap in a list", &piece_list[colour_white][piece_queen][2], 1 - free_slot},
      {"a piece count", &piece_count[colour_black][piece_pawn], 1},
      {"a king square", &king_square[colour_black], 1},
      {"a square without its list entry", &square_piece[19], piece_pawn - piece_empty},  // d6, empty
      {"the piece-square sums", &pesto_eg_sum[colour_black], 1},
      {"the phase", &phase_counter, -1},
  };
  for (const corruption& c : cases) {
    *c.value += c.change;
    const char* fault = position_invariant_fault(true);
    *c.value -= c.change;
    EXPECT_STREQ(fault, c.fault);
  }
  hash_key ^= 1;
  EXPECT_STREQ(position_invariant_fault(true), "the hash key");
  hash_key ^= 1;
  current_accumulator->v[1][7] += 3;
  EXPECT_STREQ(position_invariant_fault(true), "the accumulator");
  current_accumulator->v[1][7] -= 3;
  // The sums are only kept while the network is off.
  pesto_mg_sum[colour_white] += 5;
  EXPECT_EQ(position_invariant_fault(false), nullptr);
  pesto_mg_sum[colour_white] -= 5;
  EXPECT_EQ(position_invariant_fault(true), nullptr);
  use_nn = 1;
}

}  // namespace
