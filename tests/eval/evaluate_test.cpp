// The evaluation entry point: the network path and its cache, the material
// sums, the lazy exit and its statistics, the bare-minor draw shortcut, the
// slot rule that keeps quick and full results apart, and switching between
// the network and the other evaluations in the middle of a game.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "board/board.h"
#include "board/fen.h"
#include "board/makemove.h"
#include "eval/evaluate.h"
#include "eval/hce.h"
#include "eval/pesto.h"
#include "runtime/settings.h"
#include "nn/accumulator.h"
#include "nn/forward.h"
#include "nn/network.h"
#include "search/tt.h"
#include "tests/support/engine_setup.h"

namespace {

const char kiwipete[] = "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1";
// Queens off: phase 16, so the full evaluation and the lazy estimate differ.
const char queenless[] = "r1b1k2r/ppp2ppp/2n2n2/2bpp3/4P3/2NP1N2/PPP1BPPP/R1B1K2R w KQkq - 0 7";

class EvaluateTest : public testing::Test {
 protected:
  void SetUp() override {
    init_engine_for_tests();
    restore_builtin_network();
    network_not_ready = 0;
    set_evaluation_mode(1);
    reset_lazy_statistics();
    lazy_margin = 300;
  }
  void TearDown() override {
    network_not_ready = 0;
    set_evaluation_mode(1);
    clear_hash_tables();
    lazy_margin = 300;
    reset_lazy_statistics();
  }

  // What the search drivers do at the start of every search.
  static void reset_lazy_statistics() {
    lazy_error_sum = 0;
    lazy_error_count = 1;
  }

  // Sets up a position in hand-crafted mode.
  static void setup_hce(const char* fen) {
    set_evaluation_mode(0);
    setup_fen(fen);
  }

  // The full hand-crafted result of the current position, with the sums
  // evaluate computes before it.
  static int full_evaluation() {
    compute_material_sums();
    return evaluate_hce();
  }

  static int lazy_estimate() { return pesto_mg_sum[side_to_move] - pesto_mg_sum[side_not_to_move]; }

  static const eval_cache_entry& quick_slot() { return eval_cache[eval_cache_slot(hash_key)]; }
  static const eval_cache_entry& full_slot() { return eval_cache[hce_cache_slot(hash_key)]; }
};

TEST_F(EvaluateTest, MaterialSumsCountPiecesByWeight) {
  struct material_case {
    const char* fen;
    int black, white, total;
  };
  const material_case cases[] = {
      {start_position_fen, 3450, 3450, 8100},
      {"4k3/8/8/8/8/8/8/4K3 w - - 0 1", 0, 0, 0},
      {kiwipete, 3450, 3450, 8100},
      {"4k3/8/8/3qn3/8/3QR3/4P3/4K3 w - - 0 1", 1350, 1525, 2950},
      {"r3k2r/pppppp2/8/8/8/8/PPPPP3/R3K2R w - - 0 1", 1050, 1050, 2925},
      {"4k3/8/8/8/8/8/8/QQQ1K3 w - - 0 1", 0, 3000, 3000},
      {"4k3/pppppppp/8/8/8/8/8/4KB2 b - - 0 1", 0, 350, 950},
  };
  for (const material_case& c : cases) {
    setup_fen(c.fen);
    non_pawn_material[0] = non_pawn_material[1] = total_material = -1;
    compute_material_sums();
    EXPECT_EQ(non_pawn_material[colour_black], c.black) << c.fen;
    EXPECT_EQ(non_pawn_material[colour_white], c.white) << c.fen;
    EXPECT_EQ(total_material, c.total) << c.fen;
    EXPECT_EQ(total_material % 25, 0) << c.fen;
  }
}

// The network path stores and returns the network's score and nothing else:
// no material sums, no lazy statistics, no tempo, no fifty-move damping.
TEST_F(EvaluateTest, NetworkModeReturnsTheNetworkScoreAndCachesIt) {
  setup_fen(kiwipete);
  non_pawn_material[0] = non_pawn_material[1] = total_material = -7;
  const int margin = lazy_margin;
  const int r = evaluate(-10000, 10000);
  EXPECT_EQ(r, evaluate_network());
  EXPECT_EQ(hce_cache_slot(hash_key), eval_cache_slot(hash_key));
  EXPECT_EQ(quick_slot().key, hash_key);
  EXPECT_EQ(quick_slot().score, r);
  EXPECT_EQ(non_pawn_material[0], -7);
  EXPECT_EQ(non_pawn_material[1], -7);
  EXPECT_EQ(total_material, -7);
  EXPECT_EQ(lazy_error_count, 1u);
  EXPECT_EQ(lazy_margin, margin);

  // The window plays no part in network mode.
  clear_hash_tables();
  EXPECT_EQ(evaluate(5000, 5001), r);

  // The second call answers from the cache.
  eval_cache[eval_cache_slot(hash_key)].score = r + 77;
  EXPECT_EQ(evaluate(-10000, 10000), r + 77);

  // The same placement late in the fifty-move count scores the same.
  setup_fen("r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 90 60");
  EXPECT_EQ(evaluate(-10000, 10000), r);
}

TEST_F(EvaluateTest, SlotHoldingNoScoreIsAMiss) {
  setup_fen(kiwipete);
  eval_cache[eval_cache_slot(hash_key)] = {hash_key, no_score};
  EXPECT_EQ(evaluate(-10000, 10000), evaluate_network());

  setup_hce(queenless);
  const int s = full_evaluation();
  eval_cache[hce_cache_slot(hash_key)] = {hash_key, no_score};
  EXPECT_EQ(evaluate(-10000, 10000), s);
  EXPECT_EQ(full_slot().score, s);
}

// A key match alone is trusted: a stored score is returned as it stands.
TEST_F(EvaluateTest, MatchingKeyIsTrusted) {
  setup_hce(queenless);
  eval_cache[hce_cache_slot(hash_key)] = {hash_key, -1234};
  EXPECT_EQ(evaluate(-10000, 10000), -1234);
  EXPECT_EQ(lazy_error_count, 1u);
}

// With the network switched on but no image in place the hand-crafted
// evaluation answers.
TEST_F(EvaluateTest, NetworkNotReadyFallsBackToHandCrafted) {
  setup_fen(queenless);
  network_not_ready = 1;
  const int s = full_evaluation();
  EXPECT_EQ(evaluate(-10000, 10000), s);
  EXPECT_EQ(lazy_error_count, 2u);
}

// The lazy exit at the edges of the margin: a window that the estimate
// clears by the margin returns the estimate and stores nothing.
TEST_F(EvaluateTest, LazyExitAtTheEdgesOfTheMargin) {
  setup_hce(queenless);
  const int L = lazy_estimate();
  const int s = full_evaluation();
  ASSERT_NE(s, L) << "the position must tell the two apart";
  struct window_case {
    int alpha, beta;
    bool lazy;
  };
  const window_case cases[] = {
      {L - 1000, L - 300, true},  {L - 1000, L - 299, false}, {L + 300, L + 1000, true},
      {L + 299, L + 1000, false}, {-10000, 10000, false},     {-10000, -9999, true},
  };
  for (const window_case& c : cases) {
    SCOPED_TRACE(testing::Message() << "window " << c.alpha << " " << c.beta);
    clear_hash_tables();
    reset_lazy_statistics();
    lazy_margin = 300;
    const int result = evaluate(c.alpha, c.beta);
    if (c.lazy) {
      EXPECT_EQ(result, L);
      EXPECT_NE(full_slot().key, hash_key);
      EXPECT_NE(quick_slot().key, hash_key);
      EXPECT_EQ(lazy_error_count, 1u);
      EXPECT_EQ(lazy_error_sum, 0u);
      EXPECT_EQ(lazy_margin, 300);
    } else {
      EXPECT_EQ(result, s);
      EXPECT_EQ(full_slot().key, hash_key);
      EXPECT_EQ(full_slot().score, s);
      EXPECT_EQ(lazy_error_count, 2u);
    }
  }
}

// The margin follows the mean error of the estimate since the last reset.
TEST_F(EvaluateTest, LazyMarginFollowsTheMeanError) {
  lazy_margin = 300;
  setup_hce(queenless);
  const int L1 = lazy_estimate(), s1 = full_evaluation();
  EXPECT_EQ(evaluate(-10000, 10000), s1);
  const uint64_t e1 = (uint64_t)std::abs(s1 - L1);
  EXPECT_EQ(lazy_error_sum, e1);
  EXPECT_EQ(lazy_error_count, 2u);
  EXPECT_EQ(lazy_margin, (int)(e1 / 2) + 32);

  setup_fen("4k3/pppppppp/8/8/8/8/8/4KB2 b - - 0 1");
  const int L2 = lazy_estimate(), s2 = full_evaluation();
  EXPECT_EQ(evaluate(-10000, 10000), s2);
  const uint64_t e2 = (uint64_t)std::abs(s2 - L2);
  EXPECT_EQ(lazy_error_sum, e1 + e2);
  EXPECT_EQ(lazy_error_count, 3u);
  EXPECT_EQ(lazy_margin, (int)((e1 + e2) / 3) + 32);

  // A cached answer leaves the statistics as they are.
  EXPECT_EQ(evaluate(-10000, 10000), s2);
  EXPECT_EQ(lazy_error_count, 3u);
}

// The lazy exit needs total material of 2930 or more: 2950 takes it, 2925
// never does, whatever the window.
TEST_F(EvaluateTest, LazyExitOnlyWithEnoughMaterial) {
  struct threshold_case {
    const char* fen;
    bool lazy;
  };
  const threshold_case cases[] = {
      {"4k3/8/8/3qn3/8/3QR3/4P3/4K3 w - - 0 1", true},
      {"r3k2r/pppppp2/8/8/8/8/PPPPP3/R3K2R w - - 0 1", false},
      {"4k3/8/8/8/8/8/8/R3K2R b - - 0 1", false},
  };
  for (const threshold_case& c : cases) {
    for (int beta : {-9999, 20000}) {
      SCOPED_TRACE(testing::Message() << c.fen << " beta " << beta);
      setup_hce(c.fen);
      reset_lazy_statistics();
      const int alpha = beta > 0 ? 19999 : -20000;
      const int L = lazy_estimate(), s = full_evaluation();
      const int result = evaluate(alpha, beta);
      if (c.lazy) {
        EXPECT_EQ(result, L);
        EXPECT_EQ(lazy_error_count, 1u);
      } else {
        EXPECT_EQ(result, s);
        EXPECT_EQ(lazy_error_count, 2u);
      }
    }
  }
}

// No pawns, at most one minor piece a side, and the king of the other side
// off the edge for each side that has one: 0, cached, and no full work.
TEST_F(EvaluateTest, BareMinorDrawShortcut) {
  struct draw_case {
    const char* fen;
    bool draw;
  };
  const draw_case cases[] = {
      {"8/8/8/4k3/8/8/8/4KB2 w - - 0 1", true},  // bishop, defending king e5
      {"8/8/8/4k3/8/8/8/4KB2 b - - 0 1", true},     {"7k/8/8/8/8/8/8/4KB2 w - - 0 1", false},  // defending king h8
      {"8/8/3k4/8/8/3K4/8/1N3b2 w - - 0 1", true},   // knight against bishop, kings central
      {"8/8/3k4/8/8/K7/8/1N3b2 w - - 0 1", false},   // the same with one king on the a-file
      {"8/8/3k4/8/8/8/8/K5N1 b - - 0 1", true},      // the side with the knight may stand on the edge
      {"k7/8/8/8/8/8/8/7K w - - 0 1", true},         // bare kings, both on the edge
      {"8/1k6/8/8/8/8/6K1/8 w - - 0 1", true},       // b7 and g2 are inner squares
      {"8/8/3k4/8/8/3K4/8/1N4N1 w - - 0 1", false},  // two knights
      {"8/8/3k4/8/8/3K4/8/R7 w - - 0 1", false},     // a rook is 525
      {"8/8/3k4/8/8/3K4/P7/1N6 w - - 0 1", false},   // a pawn
      {"8/8/3k4/8/8/3K4/8/4q3 b - - 0 1", false},    // a queen
  };
  for (const draw_case& c : cases) {
    SCOPED_TRACE(c.fen);
    setup_hce(c.fen);
    reset_lazy_statistics();
    const int s = full_evaluation();
    const int result = evaluate(-10000, 10000);
    EXPECT_EQ(full_slot().key, hash_key);
    EXPECT_EQ(full_slot().score, result);
    if (c.draw) {
      EXPECT_EQ(result, 0);
      EXPECT_EQ(lazy_error_count, 1u);
    } else {
      EXPECT_EQ(result, s);
      EXPECT_EQ(lazy_error_count, 2u);
    }
  }
}

// In hand-crafted mode the quick evaluation and the full one use
// neighbouring slots: neither hides nor overwrites the other.
TEST_F(EvaluateTest, QuickAndFullResultsKeepTheirOwnSlots) {
  setup_hce(queenless);
  EXPECT_EQ(hce_cache_slot(hash_key), eval_cache_slot(hash_key) ^ 1);
  const int quick = evaluate_pesto();
  EXPECT_EQ(quick_slot().key, hash_key);
  eval_cache[eval_cache_slot(hash_key)].score = 4321;  // recognisable
  const int s = full_evaluation();
  ASSERT_NE(s, 4321);
  EXPECT_EQ(evaluate(-10000, 10000), s);
  EXPECT_EQ(full_slot().score, s);
  EXPECT_EQ(quick_slot().score, 4321);
  EXPECT_EQ(evaluate_pesto(), 4321);
  (void)quick;
}

// Switching between the network and the hand-crafted evaluation during a
// game: each switch rebuilds the quick sums and empties the cache, so no
// evaluation answers with values left behind by the other.
TEST_F(EvaluateTest, SwitchInTheMiddleOfAGameLeavesNothingStale) {
  const char* const opening[] = {"e2e4", "e7e5", "g1f3", "b8c6", "b1c3"};
  const char* const middle[] = {"g8f6", "f1c4"};
  const char* const later[] = {"f8c5", "d2d3", "d7d6", "c1g5"};
  char fen_after_opening[128], fen_after_middle[128], fen_after_later[128];

  // Network mode: the quick sums stop following the moves.
  setup_fen(start_position_fen);
  for (const char* m : opening) ASSERT_EQ(play(m), 1) << m;
  position_to_fen(fen_after_opening);
  const int network_score = evaluate(-10000, 10000);
  EXPECT_EQ(network_score, evaluate_network());

  // To hand-crafted: sums of the position on the board, and an empty cache,
  // so the network's value left at the quick slot is not returned.
  set_evaluation_mode(0);
  const int mg[2] = {pesto_mg_sum[0], pesto_mg_sum[1]}, eg[2] = {pesto_eg_sum[0], pesto_eg_sum[1]};
  const int phase = phase_counter;
  EXPECT_NE(quick_slot().key, hash_key);
  const int quick = evaluate_pesto();
  EXPECT_EQ(quick, pesto_tapered_score());
  EXPECT_NE(quick, network_score) << "the two evaluations must differ here";
  EXPECT_EQ(evaluate(-10000, 10000), full_evaluation());

  for (const char* m : middle) ASSERT_EQ(play(m), 1) << m;
  position_to_fen(fen_after_middle);
  const int mg_middle[2] = {pesto_mg_sum[0], pesto_mg_sum[1]};
  const int eg_middle[2] = {pesto_eg_sum[0], pesto_eg_sum[1]};
  evaluate_pesto();  // leaves a quick value for the network to trip over

  // Back to the network: the accumulators followed every move, and the
  // quick value stored a moment ago is gone.
  set_evaluation_mode(1);
  EXPECT_NE(quick_slot().key, hash_key);
  const nn_accumulator kept = *up_to_date_accumulator();
  refresh_accumulator();
  EXPECT_EQ(memcmp(&kept, current_accumulator, sizeof kept), 0);
  EXPECT_EQ(evaluate(-10000, 10000), evaluate_network());

  for (const char* m : later) ASSERT_EQ(play(m), 1) << m;
  position_to_fen(fen_after_later);
  evaluate(-10000, 10000);

  // Hand-crafted again after moves made in network mode.
  set_evaluation_mode(0);
  const int mg_later[2] = {pesto_mg_sum[0], pesto_mg_sum[1]};
  const int eg_later[2] = {pesto_eg_sum[0], pesto_eg_sum[1]};
  EXPECT_EQ(evaluate_pesto(), pesto_tapered_score());

  // Taking moves back in hand-crafted mode keeps the rebuilt sums right.
  for (int i = 0; i < 4; ++i) undo_move();
  EXPECT_EQ(pesto_mg_sum[0], mg_middle[0]);
  EXPECT_EQ(pesto_mg_sum[1], mg_middle[1]);
  EXPECT_EQ(pesto_eg_sum[0], eg_middle[0]);
  EXPECT_EQ(pesto_eg_sum[1], eg_middle[1]);

  // Every recorded set of sums is that of a fresh set-up of its position.
  struct checkpoint {
    const char* fen;
    const int* mg;
    const int* eg;
  };
  const checkpoint checkpoints[] = {
      {fen_after_opening, mg, eg}, {fen_after_middle, mg_middle, eg_middle}, {fen_after_later, mg_later, eg_later}};
  for (const checkpoint& c : checkpoints) {
    setup_fen(c.fen);
    EXPECT_EQ(pesto_mg_sum[0], c.mg[0]) << c.fen;
    EXPECT_EQ(pesto_mg_sum[1], c.mg[1]) << c.fen;
    EXPECT_EQ(pesto_eg_sum[0], c.eg[0]) << c.fen;
    EXPECT_EQ(pesto_eg_sum[1], c.eg[1]) << c.fen;
  }
  setup_fen(fen_after_opening);
  EXPECT_EQ(phase_counter, phase);
  EXPECT_EQ(pesto_tapered_score(), quick);
}

}  // namespace
