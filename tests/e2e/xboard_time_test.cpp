// The xboard time-per-move rule and the commands that set the limits,
// run in this process through xboard_command (no search is started).
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "front/game.h"
#include "runtime/settings.h"
#include "front/xboard.h"
#include "search/driver.h"
#include "search/tt.h"
#include "tests/support/engine_setup.h"

namespace {

class XboardLimits : public testing::Test {
 protected:
  void SetUp() override {
    init_engine_for_tests();
    protocol_mode = 1;
    move_overhead_ms = 15;
    xboard_reset_time_control();
    time_budget_ms = 4321;
    max_search_depth = 55;
  }
  void TearDown() override { protocol_mode = 0; }

  void command(const std::string& text) {
    std::string line = text;
    xboard_command(line.data());
  }
  // Sets up a position at a move number and the side the engine plays.
  void position(int move_number, bool white_to_move, int engine_side) {
    const std::string fen =
        std::string("4k3/8/8/8/8/8/8/4K3 ") + (white_to_move ? "w" : "b") + " - - 0 " + std::to_string(move_number);
    setup_fen(fen.c_str());
    computer_side = engine_side;
  }
};

TEST_F(XboardLimits, TimeRuleCases) {
  struct rule_case {
    const char* name;
    const char* level;
    int move_number;
    bool white_to_move;
    int engine_side;
    int remaining_cs;
    int budget_ms;
  };
  const rule_case cases[] = {
      // 40 moves per control, white at the start: 40 moves left, K = 41.
      {"forty moves, first move", "level 40 5 0", 1, true, 1, 30000, 300000 / 41},
      // The whole game in one period with a 3 s increment: K = 21.
      {"increment", "level 0 5 3", 1, true, 1, 30000, 300000 / 21 + 3000},
      // 39 moves of its own made: one move left, K = 3.
      {"last move of the control", "level 40 5 0", 40, true, 1, 30000, 100000},
      // Black after 39 moves each: d = 78 / 2 = 39 as well.
      {"black at move 40", "level 40 5 0", 40, false, 0, 30000, 100000},
      // Two moves left: K = L + 2 = 4.
      {"two moves left", "level 40 5 0", 39, true, 1, 30000, 75000},
      // A new control has begun: 40 moves left again.
      {"second control", "level 40 5 0", 41, true, 1, 30000, 300000 / 41},
      // Negative moves per control count as the whole game: K stays positive.
      {"negative moves per control", "level -5 5 0", 30, true, 1, 30000, 300000 / 21},
      // The increment alone would pass the time left: the overhead (15 ms)
      // and a margin of a twentieth stay in hand.
      {"capped by the clock", "level 0 5 5", 1, true, 1, 100, 1000 - 15 - 50},
      {"margin at least 5 ms", "level 0 5 0", 1, true, 1, 2, 1},
      {"flag already fallen", "level 0 5 0", 1, true, 1, -300, 1},
      // Moves per control up to the largest 32-bit value (and beyond it,
      // held there) divide the time without overflowing: K = L + 1.
      {"largest moves per control", "level 2147483647 5 0", 1, true, 1, 100000, 1},
      {"moves per control beyond 32 bits", "level 99999999999 5 0", 1, true, 1, 100000, 1},
      {"largest moves per control, black", "level 2147483647 5 0", 60, false, 0, 100000, 1},
      {"huge time left", "level 0 5 0", 1, true, 1, 200000000, no_time_limit},
  };
  for (const auto& c : cases) {
    SetUp();
    command(c.level);
    position(c.move_number, c.white_to_move, c.engine_side);
    command("time " + std::to_string(c.remaining_cs));
    EXPECT_EQ(time_budget_ms, c.budget_ms) << c.name;
    EXPECT_EQ(max_search_depth, 128) << c.name;
    EXPECT_LE(time_budget_ms, c.remaining_cs > 0 ? c.remaining_cs * 10 : 1) << c.name;
  }
}

TEST_F(XboardLimits, LevelReadsMovesAndIncrement) {
  struct level_case {
    const char* line;
    int moves;
    int increment_ms;
  };
  const level_case cases[] = {
      {"level 40 5 0", 40, 0},         {"level 0 2:30 12", 0, 12000}, {"level 0 1 0.1", 0, 100},
      {"level 40 5 -3", 40, 0},        {"level 40 5 nan", 40, 0},     {"level -7 5 2", 0, 2000},
      {"level 0 5 99999", 0, 3600000},
  };
  for (const auto& c : cases) {
    SetUp();
    command(c.line);
    EXPECT_EQ(moves_per_time_control, c.moves) << c.line;
    EXPECT_EQ(increment_ms, c.increment_ms) << c.line;
    // "level" alone sets no limit.
    EXPECT_EQ(time_budget_ms, 4321) << c.line;
    EXPECT_EQ(max_search_depth, 55) << c.line;
  }
  // Incomplete lines change nothing.
  command("level 30 1 1");
  for (const char* line : {"level", "level 20", "level 20 1", "level x y z"}) {
    command(line);
    EXPECT_EQ(moves_per_time_control, 30) << line;
    EXPECT_EQ(increment_ms, 1000) << line;
  }
}

TEST_F(XboardLimits, StSdAndTimeWithAndWithoutNumbers) {
  struct limit_case {
    const char* line;
    int budget_ms;
    int depth;
  };
  const limit_case cases[] = {
      {"st 5", 5000, 128},
      {"st 0", 0, 128},
      {"st -3", 0, 128},
      {"st 99999999", no_time_limit, 128},
      {"sd 6", no_time_limit, 6},
      {"sd 500", no_time_limit, 128},
      // Without a number nothing changes: no stale value is used.
      {"st", 4321, 55},
      {"st x", 4321, 55},
      {"sd", 4321, 55},
      {"time", 4321, 55},
      {"time soon", 4321, 55},
  };
  for (const auto& c : cases) {
    SetUp();
    command(c.line);
    EXPECT_EQ(time_budget_ms, c.budget_ms) << c.line;
    EXPECT_EQ(max_search_depth, c.depth) << c.line;
  }
}

TEST_F(XboardLimits, MoveOverheadOptionIsClampedToItsRange) {
  struct overhead_case {
    const char* line;
    int overhead;
  };
  const overhead_case cases[] = {
      {"option Move_Overhead=250", 250},         {"option Move_Overhead=x", 250},  // no number: unchanged
      {"option Move_Overhead=9000", 5000},       {"option Move_Overhead=99999999999", 5000},
      {"option Move_Overhead=2147483648", 5000}, {"option Move_Overhead=-20", 0},
      {"option Move_Overhead=5000", 5000},
  };
  command("option Move_Overhead=250");
  for (const auto& c : cases) {
    if (move_overhead_ms != 250) command("option Move_Overhead=250");
    command(c.line);
    EXPECT_EQ(move_overhead_ms, c.overhead) << c.line;
  }
}

TEST_F(XboardLimits, ClearHashEmptiesTheTable) {
  for (const char* line : {"option Clear_Hash", "option Clear_Hash=1"}) {
    setup_fen("4k3/8/8/8/8/8/8/4K3 w - - 0 1");
    tt_store(bound_exact, 0, 5, 123, 0);
    int bound = 0, depth = 0;
    packed_move move = 0;
    ASSERT_EQ(tt_probe(&bound, 5, &depth, &move), 123) << line;
    command(line);
    EXPECT_EQ(tt_probe(&bound, 5, &depth, &move), no_score) << line;
  }
  // Other texts after the name are no button press.
  tt_store(bound_exact, 0, 5, 321, 0);
  int bound = 0, depth = 0;
  packed_move move = 0;
  for (const char* line : {"option Clear_Hash=", "option Clear_HashX", "option Clear_Hash 1"}) {
    command(line);
    EXPECT_EQ(tt_probe(&bound, 5, &depth, &move), 321) << line;
  }
}

}  // namespace
