// The node limits of a search: the hard limit that a UCI "go nodes" sets
// (the search stops within a few polls of it, never in its first
// iteration, and only when it is a normal search), the soft limit of the
// self-play tool (no new iteration once it is spent), the poll rhythm that
// a limit narrows, and the searches without a limit, which it must leave
// exactly as they were.
#include <gtest/gtest.h>

#include <cstdint>

#include "runtime/settings.h"
#include "search/control.h"
#include "search/driver.h"
#include "search/multipv.h"
#include "search/ordering.h"
#include "search/polling.h"
#include "search/search.h"
#include "search/time_plan.h"
#include "search/tt.h"
#include "tests/support/engine_setup.h"

namespace {

const char* const positions[] = {
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
    "r1bq1rk1/pp2bppp/2n1pn2/2pp4/3P4/2PBPN2/PP1N1PPP/R2QK2R w KQ - 0 8",
    "8/5pk1/6p1/3P4/1p3P2/1P4P1/5K2/8 b - - 0 40",
};

struct outcome {
  packed_move best;
  uint64_t nodes;
  int iteration;
  int stopped;
};

class SearchNodeLimit : public testing::Test {
 protected:
  void SetUp() override { init_engine_for_tests(); }
  void TearDown() override {
    current_limits.node_limit = 0;
    current_limits.soft_node_limit = 0;
    time_budget_ms = no_time_limit;
    max_search_depth = max_depth;
    search_mode = search_idle;
    multipv_setting = 1;
  }

  // One search of fen as a freshly started engine runs it (console
  // dialect, no clock), with the given limits and mode.
  static outcome search(const char* fen, int depth, uint64_t hard, uint64_t soft, int mode = search_normal,
                        bool multipv = false) {
    clear_hash_tables();
    reset_learned_search_state();
    search_counter = 0;
    setup_fen(fen);
    protocol_mode = 0;
    post_thinking = 0;
    time_budget_ms = no_time_limit;
    max_search_depth = depth;
    current_limits.node_limit = hard;
    current_limits.soft_node_limit = soft;
    search_mode = mode;
    if (multipv) {
      multipv_setting = 3;
      testing::internal::CaptureStdout();
      multipv_iterate();
      settle_multipv_answer();
      testing::internal::GetCapturedStdout();
    } else {
      find_best_move();
    }
    search_mode = search_idle;
    ply = 0;
    return {pv_table[0][0], node_count, iteration_depth, stop_search};
  }
};

TEST_F(SearchNodeLimit, PollRhythmNarrowsToAFewPercentOfTheLimit) {
  struct row {
    uint64_t limit;
    int mode, budget, mask;
  } const rows[] = {
      {0, search_normal, no_time_limit, 0xFFFF},
      {1, search_normal, no_time_limit, 0xF},
      {5000, search_normal, no_time_limit, 0xF},
      {8191, search_normal, no_time_limit, 0xF},
      {8192, search_normal, no_time_limit, 0x1F},
      {25000, search_normal, no_time_limit, 0x3F},
      {1000000, search_normal, no_time_limit, 0x7FF},
      // Never slower than the rhythm without a limit.
      {1000000000, search_normal, no_time_limit, 0xFFFF},
      {1000000000, search_normal, 40, 0x7FF},
      {5000, search_pondering, no_time_limit, 0xF},
  };
  for (const row& r : rows) {
    current_limits.node_limit = r.limit;
    choose_poll_rhythm(r.mode, r.budget);
    EXPECT_EQ(node_check_mask, r.mask) << "limit " << r.limit << " mode " << r.mode << " budget " << r.budget;
  }
}

// The search stops soon after the limit (within a sixteenth of it: the
// poll runs every 256th of the limit, and a run of pruned moves can pass
// over a poll), in the iteration it was running, with a legal move; the
// same search gives the same count.
TEST_F(SearchNodeLimit, HardLimitStopsNearTheLimit) {
  for (const char* fen : positions)
    for (uint64_t limit : {5000u, 20000u, 100000u})
      for (bool multipv : {false, true}) {
        const outcome o = search(fen, max_depth, limit, 0, search_normal, multipv);
        EXPECT_EQ(o.stopped, 1) << fen << " " << limit;
        EXPECT_GE(o.nodes, limit) << fen << " " << limit << (multipv ? " multipv" : "");
        EXPECT_LE(o.nodes, limit + limit / 16) << fen << " " << limit << (multipv ? " multipv" : "");
        EXPECT_GE(o.iteration, 2) << fen << " " << limit;
        EXPECT_TRUE(contains(legal_moves(), o.best)) << fen << " " << limit;
        const outcome again = search(fen, max_depth, limit, 0, search_normal, multipv);
        EXPECT_EQ(again.nodes, o.nodes) << fen << " " << limit;
        EXPECT_EQ(again.best, o.best) << fen << " " << limit;
      }
}

// A limit below what the first iteration needs lets that iteration end:
// the answer is the depth-1 search's move.
TEST_F(SearchNodeLimit, FirstIterationAlwaysCompletes) {
  for (const char* fen : positions) {
    const outcome one = search(fen, 1, 0, 0);
    const outcome limited = search(fen, max_depth, 1, 0);
    EXPECT_EQ(limited.best, one.best) << fen;
    EXPECT_EQ(limited.nodes, one.nodes) << fen;
    EXPECT_EQ(limited.iteration, 1) << fen;
  }
}

// The finer poll rhythm of a limit that is never reached changes nothing,
// and neither do pondering and analysis, which have no node limit.
TEST_F(SearchNodeLimit, SearchesTheLimitDoesNotEndAreUnchanged) {
  for (const char* fen : positions) {
    const outcome free = search(fen, 7, 0, 0);
    const outcome roomy = search(fen, 7, 1000000000, 0);
    EXPECT_EQ(roomy.nodes, free.nodes) << fen;
    EXPECT_EQ(roomy.best, free.best) << fen;
    EXPECT_EQ(roomy.stopped, 0) << fen;
    for (int mode : {search_pondering, search_infinite}) {
      const outcome unlimited = search(fen, 7, 1000, 0, mode);
      EXPECT_EQ(unlimited.nodes, free.nodes) << fen << " mode " << mode;
      EXPECT_EQ(unlimited.iteration, 7) << fen << " mode " << mode;
    }
  }
}

// With a soft limit the search ends after the first completed iteration
// that took the count to the limit: the iteration before it had not.
TEST_F(SearchNodeLimit, SoftLimitStartsNoIterationOnceSpent) {
  for (const char* fen : positions)
    for (uint64_t limit : {3000u, 20000u}) {
      const outcome o = search(fen, max_depth, 0, limit);
      EXPECT_EQ(o.stopped, 0) << fen << " " << limit;
      EXPECT_GE(o.nodes, limit) << fen << " " << limit;
      ASSERT_GE(o.iteration, 2) << fen << " " << limit;
      const outcome shallower = search(fen, o.iteration - 1, 0, 0);
      EXPECT_LT(shallower.nodes, limit) << fen << " " << limit;
      // The search is the fixed-depth search of the depth it reached.
      const outcome fixed = search(fen, o.iteration, 0, 0);
      EXPECT_EQ(o.nodes, fixed.nodes) << fen << " " << limit;
      EXPECT_EQ(o.best, fixed.best) << fen << " " << limit;
    }
  // A depth limit still ends the search first.
  const outcome shallow = search(positions[0], 3, 0, 1000000000);
  EXPECT_EQ(shallow.iteration, 3);
}

// Both limits: the soft one decides while the iterations are short, the
// hard one cuts an iteration that would run far past it.
TEST_F(SearchNodeLimit, HardLimitCutsWhatTheSoftLimitLetsStart) {
  for (const char* fen : positions) {
    const outcome soft = search(fen, max_depth, 0, 5000);
    const outcome both = search(fen, max_depth, 1000000000, 5000);
    EXPECT_EQ(both.nodes, soft.nodes) << fen;
    EXPECT_EQ(both.best, soft.best) << fen;
    // A hard limit at the soft one stops inside the next iteration.
    const outcome tight = search(fen, max_depth, 5000, 5000);
    EXPECT_EQ(tight.stopped, 1) << fen;
    EXPECT_LT(tight.nodes, soft.nodes) << fen;
  }
}

}  // namespace
