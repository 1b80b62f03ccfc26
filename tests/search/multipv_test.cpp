// The MultiPV driver in the process: the order of its records, the 64
// records of a position with more moves, and a "stop" that is waiting
// before the first move is searched.
#include <gtest/gtest.h>

#include <string>

#include "front/reader.h"
#include "runtime/settings.h"
#include "search/driver.h"
#include "search/multipv.h"
#include "search/ordering.h"
#include "search/search.h"
#include "search/time_plan.h"
#include "search/tt.h"
#include "eval/evaluate.h"
#include "eval/material_sums.h"
#include "tests/support/engine_setup.h"

namespace {

// A fixed-depth MultiPV search in the UCI dialect, its lines captured;
// returns the number of "multipv" lines printed.
int multipv_search_at(const char* fen, int lines, int depth) {
  init_engine_for_tests();
  setup_fen(fen);
  protocol_mode = 2;
  search_mode = 1;
  time_budget_ms = no_time_limit;
  max_search_depth = depth;
  const int saved = multipv_setting;
  multipv_setting = lines;
  testing::internal::CaptureStdout();
  multipv_iterate();
  settle_multipv_answer();
  const std::string out = testing::internal::GetCapturedStdout();
  multipv_setting = saved;
  search_mode = 0;
  protocol_mode = 0;
  int count = 0;
  for (size_t at = out.find(" multipv "); at != std::string::npos; at = out.find(" multipv ", at + 1)) ++count;
  return count;
}

TEST(MultiPvRecords, SortHighestFirstByExchanges) {
  const int scores[4] = {5, 10, 10, 3};
  multipv_result_count = 4;
  for (int i = 0; i < 4; ++i) {
    multipv_results[i] = {};
    multipv_results[i].move = (packed_move)(i + 1);
    multipv_results[i].score = scores[i];
  }
  sort_multipv_results();
  // The second 10 is exchanged past the 5 later, so the two 10s keep their
  // order and the 5 ends behind them.
  const packed_move order[4] = {2, 3, 1, 4};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(multipv_results[i].move, order[i]) << i;
  multipv_result_count = 0;
}

// 218 legal moves: only the first 64 finished moves get records and lines.
TEST(MultiPvRecords, AtMost64Records) {
  EXPECT_EQ(multipv_search_at("R6R/3Q4/1Q4Q1/4Q3/2Q4Q/Q4Q2/pp1Q4/kBNN1KB1 w - - 0 1", 64, 1), 64);
  EXPECT_EQ(multipv_result_count, 64);
  EXPECT_EQ(multipv_lines, 64);
  EXPECT_EQ(multipv_lines_reported, 64);
}

TEST(MultiPvRecords, LinesFollowTheLegalMovesAndTheAnswerLineOne) {
  EXPECT_EQ(multipv_search_at("r6k/8/8/8/8/8/8/K7 w - - 0 1", 5, 3), 2 * 3);
  EXPECT_EQ(multipv_lines, 2);
  EXPECT_EQ(multipv_setting, 1);  // the setting itself is untouched
  ASSERT_EQ(multipv_result_count, 2);
  EXPECT_EQ(pv_table[0][0], multipv_results[0].move);
  EXPECT_EQ(pv_table[0][1], multipv_results[0].pv[1]);
  EXPECT_GE(multipv_results[0].score, multipv_results[1].score);
}

// A "stop" already waiting: no line, and the answer is still a legal move.
TEST(MultiPvRecords, StopBeforeTheFirstMoveAnswersALegalMove) {
  stop_request = 1;
  EXPECT_EQ(multipv_search_at("r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3", 3, 10), 0);
  EXPECT_EQ(stop_request, 0);
  EXPECT_EQ(multipv_result_count, 0);
  EXPECT_TRUE(contains(legal_moves(), pv_table[0][0]));
  stop_search = 0;
}

// The MultiPV node search's own rules, called directly.
TEST(MultiPvNode, RazoringAtDepthOneReturnsAtLeastEvalPlus200) {
  init_engine_for_tests();
  setup_fen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
  clear_hash_tables();
  compute_material_sums();
  const int eval = evaluate(-10000, 10000);
  const int a = eval + 300;
  prepare_node_search(1);
  const int multi = multipv_search(a, a + 1, 1, 1);
  EXPECT_GE(multi, eval + 200);
  EXPECT_LE(multi, a);
  clear_hash_tables();
  prepare_node_search(1);
  // The single-line search returns its quiescence value instead.
  EXPECT_LT(search_node(a, a + 1, 1, 1), eval + 200);
}

TEST(MultiPvNode, StopRequestAtAPolledNodeReturnsZero) {
  init_engine_for_tests();
  setup_fen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
  prepare_node_search(1);
  protocol_mode = 2;
  node_check_mask = multipv_node_check_mask;  // the MultiPV driver's rhythm
  node_count = 4096;
  stop_request = 1;
  EXPECT_EQ(multipv_search(-100, 100, 3, 1), 0);
  EXPECT_EQ(stop_request, 0);
  EXPECT_EQ(stop_search, 1);
  stop_search = 0;
  protocol_mode = 0;
}

}  // namespace

// The material sums are globals that every evaluation rewrites. A search
// must read its own position's sums, never those an earlier or deeper
// evaluation left. Each position has more than the endgame's material and
// a pawn that can reach the seventh rank, the table's move, so that it is
// searched first: the MultiPV search must not extend it, whether the sums
// were left by an empty board or by two armies.
TEST(MultiPvNode, SearchReadsItsOwnMaterialNotTheGlobalsLeftBefore) {
  struct material_case {
    const char* fen;
    const char* push;
    int depth;
  };
  const material_case cases[] = {
      {"r1bqkb1r/pppp1ppp/2n1Pn2/8/8/8/PPPP1PPP/RNBQKBNR w KQkq - 0 1", "e6e7", 3},
  };
  const int saved_lines = multipv_lines_reported;
  multipv_lines_reported = 1;
  for (const material_case& c : cases) {
    int nodes[2], scores[2];
    for (int seed = 0; seed < 2; ++seed) {
      init_engine_for_tests();
      setup_fen(c.fen);
      clear_hash_tables();
      reset_learned_search_state();
      prepare_node_search(0);
      tt_store(bound_upper, 0, 1, 0, find_move(c.push));
      non_pawn_material[0] = non_pawn_material[1] = seed ? 7800 : 0;
      total_material = seed ? 16200 : 0;
      scores[seed] = multipv_search(-mate_score, mate_score, c.depth, 1);
      nodes[seed] = (int)node_count;
    }
    EXPECT_EQ(nodes[0], nodes[1]) << c.fen;
    EXPECT_EQ(scores[0], scores[1]) << c.fen;
  }
  multipv_lines_reported = saved_lines;
}
