// Adjudication of self-play games from the search scores of consecutive
// plies: a win when the same side stays far ahead, a draw when the scores
// stay near zero late in the game.
#include <gtest/gtest.h>

#include <vector>

#include "tools/selfplay/adjudication.h"

namespace {

struct ply_score {
  int score;  // side to move's view
  int side;   // 0 white, 1 black
  int full_move;
};

struct adjudication_case {
  const char* name;
  std::vector<ply_score> plies;
  int verdict;        // result for white after the last ply, -1 none
  int first_verdict;  // index of the first ply that gave a verdict, -1 none
};

// Win after 4 plies at 1000, draw after 4 plies within 10 from move 40.
constexpr adjudication_rules rules = {1000, 4, 10, 4, 40};

TEST(Adjudication, VerdictsFromConsecutiveScores) {
  const std::vector<adjudication_case> cases = {
      {"white ahead in both sides' searches", {{1200, 0, 20}, {-1100, 1, 20}, {1000, 0, 21}, {-1500, 1, 21}}, 2, 3},
      {"black ahead in both sides' searches", {{-1200, 0, 20}, {1100, 1, 20}, {-1000, 0, 21}, {1500, 1, 21}}, 0, 3},
      {"one ply too few", {{1200, 0, 20}, {-1100, 1, 20}, {1000, 0, 21}}, -1, -1},
      {"a score below the threshold breaks the run",
       {{1200, 0, 20}, {-1100, 1, 20}, {999, 0, 21}, {-1500, 1, 21}, {1200, 0, 22}, {-1200, 1, 22}},
       -1,
       -1},
      {"the run restarts when the other side leads",
       {{1200, 0, 20}, {-1100, 1, 20}, {-1000, 0, 21}, {1500, 1, 21}, {-1200, 0, 22}},
       -1,
       -1},
      {"the other side's own run decides",
       {{1200, 0, 20}, {-1100, 1, 20}, {-1000, 0, 21}, {1500, 1, 21}, {-1200, 0, 22}, {1200, 1, 22}},
       0,
       5},
      {"a mate score counts as far ahead", {{9990, 0, 30}, {-9991, 1, 30}, {9992, 0, 31}, {-9993, 1, 31}}, 2, 3},
      {"a mate against the side to move", {{-9990, 1, 30}, {9991, 0, 31}, {-9992, 1, 31}, {9993, 0, 32}}, 2, 3},
      {"level scores late in the game", {{5, 0, 40}, {-10, 1, 40}, {0, 0, 41}, {10, 1, 41}}, 1, 3},
      {"level scores before the draw move count for nothing",
       {{5, 0, 38}, {-10, 1, 38}, {0, 0, 39}, {10, 1, 39}, {0, 0, 40}, {0, 1, 40}},
       -1,
       -1},
      {"a score outside the band breaks the run",
       {{5, 0, 40}, {-10, 1, 40}, {11, 0, 41}, {10, 1, 41}, {0, 0, 42}, {0, 1, 42}},
       -1,
       -1},
      {"level scores, then a clear advantage", {{0, 0, 50}, {0, 1, 50}, {0, 0, 51}, {1000, 1, 51}}, -1, -1},
  };
  for (const adjudication_case& c : cases) {
    adjudication_state s;
    reset_adjudication(&s);
    int verdict = -1, first = -1;
    for (size_t i = 0; i < c.plies.size(); ++i) {
      verdict = adjudicate(&rules, &s, c.plies[i].score, c.plies[i].side, c.plies[i].full_move);
      if (verdict >= 0 && first < 0) first = (int)i;
    }
    EXPECT_EQ(verdict, c.verdict) << c.name;
    EXPECT_EQ(first, c.first_verdict) << c.name;
  }
}

TEST(Adjudication, ZeroPliesSwitchARuleOff) {
  const adjudication_rules off = {1000, 0, 10, 0, 0};
  adjudication_state s;
  reset_adjudication(&s);
  for (int i = 0; i < 50; ++i) EXPECT_EQ(adjudicate(&off, &s, 5000, i & 1, 60), -1);
  reset_adjudication(&s);
  for (int i = 0; i < 50; ++i) EXPECT_EQ(adjudicate(&off, &s, 0, i & 1, 60), -1);
}

TEST(Adjudication, ResetForgetsTheRuns) {
  adjudication_state s;
  reset_adjudication(&s);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(adjudicate(&rules, &s, i & 1 ? -2000 : 2000, i & 1, 30), -1);
  reset_adjudication(&s);
  EXPECT_EQ(adjudicate(&rules, &s, 2000, 0, 30), -1);
}

}  // namespace
