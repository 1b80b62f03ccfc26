// The clock rules of the single-line driver and of the poll, tested on the
// values they compute rather than on elapsed time: the poll rhythm, the
// stop time, the soft stops, the clock test of the poll, the UCI requests
// and the limits a ponderhit sets up.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "front/reader.h"
#include "front/startup.h"
#include "runtime/settings.h"
#include "front/uci.h"
#include "platform/platform.h"
#include "search/driver.h"
#include "search/ordering.h"
#include "search/polling.h"
#include "search/strength.h"
#include "tests/support/engine_setup.h"

namespace {

// Keeps the globals these tests change and gives them back afterwards.
class SearchClock : public testing::Test {
 protected:
  void SetUp() override {
    saved_overhead_ = move_overhead_ms;
    saved_protocol_ = protocol_mode;
    install_dialect_polls();
    move_overhead_ms = 15;
    stop_search = 0;
    stop_request = 0;
    ponderhit_request = 0;
  }
  void TearDown() override {
    move_overhead_ms = saved_overhead_;
    protocol_mode = saved_protocol_;
    search_mode = 0;
    stop_search = 0;
    stop_request = 0;
    ponderhit_request = 0;
    strength_depth_limit = 0;
    time_budget_ms = no_time_limit;
    max_search_depth = 128;
  }

 private:
  int saved_overhead_ = 15, saved_protocol_ = 0;
};

TEST_F(SearchClock, PollRhythmFollowsModeAndBudget) {
  struct row {
    int mode, budget, mask, interval;
  } const rows[] = {
      {2, 40, 0x3FF, 3},
      {3, 100000, 0x3FF, 3},
      {2, no_time_limit, 0x3FF, 3},
      {1, 0, 0x7FF, 2},
      {1, 50, 0x7FF, 2},
      {1, 51, 0xFFF, 5},
      {1, 200, 0xFFF, 5},
      {1, 201, 0x3FFF, 15},
      {1, 2000, 0x3FFF, 15},
      {1, 2001, 0x7FFF, 30},
      {1, 10000, 0x7FFF, 30},
      {1, 10001, 0xFFFF, 45},
      {1, no_time_limit, 0xFFFF, 45},
  };
  for (const row& r : rows) {
    choose_poll_rhythm(r.mode, r.budget);
    EXPECT_EQ(node_check_mask, r.mask) << "mode " << r.mode << " budget " << r.budget;
    EXPECT_EQ(poll_interval_ms, r.interval) << "mode " << r.mode << " budget " << r.budget;
  }
}

// Stop time = start + budget - poll interval - cut, where the cut is the
// move overhead, or a quarter of the budget when the budget is below four
// overheads; never earlier than start + 1.
TEST_F(SearchClock, StopTimeLeavesPollIntervalAndOverhead) {
  struct row {
    int mode, budget, overhead;
    uint32_t after_start;
  } const rows[] = {
      {1, 40, 15, 28},  // cut 10, interval 2
      {1, 1, 15, 1},    // would be before the start
      {1, 0, 15, 1},
      {1, 59, 15, 40},  // 59 < 60: cut 14, interval 5
      {1, 60, 15, 40},  // cut 15, interval 5
      {1, 1000, 15, 970},
      {1, 1000, 0, 985},
      {1, 5000, 100, 4870},
      {1, no_time_limit, 15, no_time_limit - 45 - 15},
      {2, no_time_limit, 15, no_time_limit - 3 - 15},  // pondering: interval 3
      {3, 100, 15, 100 - 3 - 15},
  };
  for (const row& r : rows) {
    move_overhead_ms = r.overhead;
    choose_poll_rhythm(r.mode, r.budget);
    for (uint32_t start : {1000u, 0xFFFFFFF0u}) {  // also across the wrap of the 32-bit clock
      EXPECT_EQ(compute_stop_time(start, r.budget) - start, r.after_start)
          << "budget " << r.budget << " overhead " << r.overhead << " start " << start;
    }
  }
}

TEST_F(SearchClock, SoftStopsAfterFortyOrFiftyPercent) {
  struct row {
    int budget;
    uint32_t elapsed;
    int stops;
  } const rows[] = {
      {100, 40, 0},
      {100, 41, 1},
      {101, 50, 0},
      {101, 51, 1},
      {0, 0, 0},
      {0, 1, 1},
      {10, 4, 0},
      {10, 5, 1},
      {2000, 1000, 0},
      {2000, 1001, 1},
      {no_time_limit, 16777216, 0},
      {no_time_limit, 16777217, 1},
  };
  for (const row& r : rows)
    EXPECT_EQ(soft_stop_due(r.budget, r.elapsed), r.stops) << "budget " << r.budget << " elapsed " << r.elapsed;
}

TEST_F(SearchClock, ClockComparisonsGoByDifferences) {
  EXPECT_TRUE(clock_reached(100, 100));
  EXPECT_TRUE(clock_reached(101, 100));
  EXPECT_FALSE(clock_reached(99, 100));
  EXPECT_TRUE(clock_reached(0x00000010u, 0xFFFFFFF0u));  // the counter wrapped past the stop time
  EXPECT_FALSE(clock_reached(0xFFFFFFF0u, 0x00000010u));
}

// The poll's clock test holds from the first node of the first iteration
// on, in the console too (which reads no input during a search); pondering
// and analysis have no clock. The root search's poll before its first move
// (node 0) does not stop the search: it would have no move to answer with.
TEST_F(SearchClock, PollClockTestHoldsFromTheFirstIteration) {
  struct clock_case {
    int protocol, mode, iteration;
    bool past;
    int stopped;
  };
  const clock_case cases[] = {
      {2, 1, 1, true, 1},  {2, 1, 2, true, 1}, {0, 1, 1, true, 1}, {0, 1, 3, true, 1}, {2, 1, 1, false, 0},
      {0, 1, 1, false, 0}, {0, 2, 1, true, 0}, {0, 3, 1, true, 0}, {2, 3, 1, true, 0}, {2, 0, 1, true, 0},
  };
  for (const auto& c : cases) {
    protocol_mode = c.protocol;
    search_mode = c.mode;
    iteration_depth = c.iteration;
    stop_search = 0;
    stop_request = 0;
    stop_time_ms = (uint32_t)now_ms() + (c.past ? -1000 : 100000);
    node_count = 1;
    poll_input_and_clock();
    EXPECT_EQ(stop_search, c.stopped) << "protocol " << c.protocol << " mode " << c.mode << " iteration " << c.iteration
                                      << (c.past ? " past" : " ahead");
    stop_search = 0;
    node_count = 0;
    poll_input_and_clock();
    EXPECT_EQ(stop_search, 0) << "at node 0, protocol " << c.protocol << " mode " << c.mode;
  }
}

// A stop request ends a search in every mode; while pondering it also drops
// a ponderhit; a ponderhit outside pondering has no effect and stays set.
TEST_F(SearchClock, UciRequestsTakenByThePoll) {
  protocol_mode = 2;
  iteration_depth = 1;
  stop_time_ms = (uint32_t)now_ms() + 100000;  // the clock stops nothing here
  for (int mode = 1; mode <= 3; ++mode) {
    search_mode = mode;
    stop_search = 0;
    stop_request = 1;
    ponderhit_request = 1;
    poll_input_and_clock();
    EXPECT_EQ(stop_search, 1) << "mode " << mode;
    EXPECT_EQ(stop_request, 0) << "mode " << mode;
    EXPECT_EQ(ponderhit_request, mode == 2 ? 0 : 1) << "mode " << mode;
  }
  for (int mode : {1, 3}) {
    search_mode = mode;
    stop_search = 0;
    ponderhit_request = 1;
    time_budget_ms = no_time_limit;
    poll_input_and_clock();
    EXPECT_EQ(stop_search, 0) << "mode " << mode;
    EXPECT_EQ(ponderhit_request, 1) << "mode " << mode;
    EXPECT_EQ(search_mode, mode);
    EXPECT_EQ(time_budget_ms, no_time_limit);
  }
  // Nothing stops a search that has already stopped, nor touches a request.
  search_mode = 1;
  stop_search = 1;
  stop_request = 1;
  poll_input_and_clock();
  EXPECT_EQ(stop_request, 1);
}

// The ponderhit set-up: the saved limits, the start time moved to now, the
// stop time (budget less overhead and reserve) and the poll rhythm for the
// rest of the search.
TEST_F(SearchClock, PonderhitSetsUpTheSavedLimits) {
  struct row {
    int budget, overhead;
    uint32_t after_start;
    int mask, interval;
  } const rows[] = {
      {1000, 15, 975, 0x3FFF, 10},                               // reserve 10
      {30, 15, 24, 0x7FF, 2},                                    // overhead at most 4 below 51 ms: cut 4 + 2
      {5, 15, 2, 0x7FF, 2},                                      // cut 4 + 1 is not below the budget
      {2, 15, 2, 0x7FF, 2},                                      // budget below 3: the budget itself
      {6, 15, 2, 0x7FF, 2},                                      // cut 4 + 2 = 6
      {7, 15, 1, 0x7FF, 2},                                      // cut 6 < 7
      {50, 15, 44, 0x7FF, 2},       {51, 15, 34, 0x7FF, 2},      // full overhead from 51 ms
      {100, 15, 83, 0x7FF, 2},      {101, 15, 81, 0xFFF, 5},     // reserve 5 from 101 ms
      {500, 15, 480, 0xFFF, 5},     {501, 15, 476, 0x3FFF, 10},  // reserve 10 from 501 ms
      {2000, 15, 1975, 0x3FFF, 10}, {2001, 15, 1976, 0x7FFF, 20}, {60000, 100, 59890, 0x7FFF, 20},
  };
  protocol_mode = 2;
  for (const row& r : rows) {
    move_overhead_ms = r.overhead;
    search_mode = 2;
    stop_search = 0;
    ponder_limits.time_budget_ms = r.budget;
    ponder_limits.max_depth = 17;
    search_start_ms = 0;
    ponderhit_request = 1;
    poll_input_and_clock();
    EXPECT_EQ(search_mode, 1) << "budget " << r.budget;
    EXPECT_EQ(ponderhit_request, 0) << "budget " << r.budget;
    EXPECT_EQ(time_budget_ms, r.budget);
    EXPECT_EQ(max_search_depth, 17);
    EXPECT_NE(search_start_ms, 0u) << "the start moves to the ponderhit";
    EXPECT_EQ(stop_time_ms - search_start_ms, r.after_start) << "budget " << r.budget;
    EXPECT_EQ(node_check_mask, r.mask) << "budget " << r.budget;
    EXPECT_EQ(poll_interval_ms, r.interval) << "budget " << r.budget;
  }
}

TEST_F(SearchClock, PonderhitAppliesTheStrengthDepthCap) {
  struct row {
    int cap, saved_depth, depth;
  } const rows[] = {{0, 20, 20}, {6, 20, 6}, {6, 4, 4}, {6, 6, 6}};
  for (const row& r : rows) {
    strength_depth_limit = r.cap;
    ponder_limits.time_budget_ms = 1000;
    ponder_limits.max_depth = r.saved_depth;
    ponderhit_setup();
    EXPECT_EQ(max_search_depth, r.depth) << "cap " << r.cap << " saved " << r.saved_depth;
  }
}

// A budget that is already spent stops the search in the set-up itself,
// whatever the iteration.
TEST_F(SearchClock, PonderhitWithNoTimeLeftStopsAtOnce) {
  iteration_depth = 1;
  ponder_limits.time_budget_ms = 0;
  ponder_limits.max_depth = 10;
  ponderhit_setup();
  EXPECT_EQ(stop_search, 1);
}

// Positions whose first iteration runs for seconds to minutes (pawns about
// to promote on both sides, every promotion and evasion followed): a timed
// search stops at its stop time inside iteration 1 and answers a legal
// move, the best it has searched or the one it was searching, and prints
// no score of an iteration that never ended.
TEST_F(SearchClock, FirstIterationStopsAtTheStopTimeWithALegalMove) {
  init_engine_for_tests();
  const char* const fens[] = {
      "r4rk1/1pp1qppp/1PP1QPPP/2b1p1B1/2B1P1b1/P1NP1N2/p1np1n2/R4RK1 w - - 0 10",
      "r1bqkb1r/PPPNP1PP/n4n2/p7/5P2/3P4/1pp1pppp/R1BQKBNR w KQkq - 0 4",
  };
  for (const char* fen : fens)
    for (int protocol : {2, 0}) {
      setup_fen(fen);
      protocol_mode = protocol;
      post_thinking = 1;
      search_mode = 1;
      time_budget_ms = 5;
      max_search_depth = 128;
      testing::internal::CaptureStdout();
      find_best_move();
      const std::string out = testing::internal::GetCapturedStdout();
      search_mode = 0;
      EXPECT_EQ(stop_search, 1) << fen;
      EXPECT_EQ(iteration_depth, 1) << fen;
      EXPECT_TRUE(contains(legal_moves(), pv_table[0][0])) << fen;
      EXPECT_EQ(out.find("mate"), std::string::npos) << fen << "\n" << out;
    }
  post_thinking = 0;
}

// A timed search with a single legal move stops after iteration 4, the
// first soft-stop check; analysis and a fixed move time have no soft stops
// and run to their limits.
TEST_F(SearchClock, SingleLegalMoveStopsAfterTheFourthIteration) {
  setup_fen("k7/8/8/8/8/8/6q1/7K w - - 0 1");  // the king must take the queen
  protocol_mode = 0;
  post_thinking = 0;
  search_mode = 1;
  time_budget_ms = 1000000;
  max_search_depth = 30;
  find_best_move();
  EXPECT_EQ(root_move_count, 1);
  EXPECT_EQ(iteration_depth, 4);

  search_mode = 3;
  time_budget_ms = no_time_limit;
  max_search_depth = 9;
  find_best_move();
  EXPECT_EQ(iteration_depth, 9);

  // A fixed move time ("movetime") has no soft stop either.
  search_mode = 1;
  time_budget_ms = 1000000;
  current_limits.fixed_time = 1;
  max_search_depth = 9;
  find_best_move();
  current_limits.fixed_time = 0;
  EXPECT_EQ(iteration_depth, 9);
}

// A UCI ponder search taken up by a ponderhit at its first poll continues as
// a normal search with the saved limits, and its soft stops apply: with one
// legal move it ends after iteration 4 instead of waiting for "stop".
TEST_F(SearchClock, PonderhitTurnsThePonderSearchIntoANormalOne) {
  setup_fen("k7/8/8/8/8/8/6q1/7K w - - 0 1");
  protocol_mode = 2;
  post_thinking = 0;
  search_mode = 2;
  time_budget_ms = no_time_limit;
  max_search_depth = 128;
  ponder_limits.time_budget_ms = 1000000;
  ponder_limits.max_depth = 30;
  ponderhit_request = 1;
  testing::internal::CaptureStdout();
  find_best_move();
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(search_mode, 1);
  EXPECT_EQ(time_budget_ms, 1000000);
  EXPECT_EQ(iteration_depth, 4);
  EXPECT_EQ(stop_search, 0);
}

}  // namespace
