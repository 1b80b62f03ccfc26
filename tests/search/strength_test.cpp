// Strength limits: the settings' depth limit, weakness and message, the
// curves behind them, and the weakened move choice after a real search
// (seeded, so that every run makes the same choices).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "board/movegen.h"
#include "runtime/settings.h"
#include "search/driver.h"
#include "search/ordering.h"
#include "search/strength.h"
#include "tests/support/engine_setup.h"

namespace {

// update_strength_limits with what it printed.
std::string update_and_capture() {
  testing::internal::CaptureStdout();
  update_strength_limits();
  return testing::internal::GetCapturedStdout();
}

class StrengthLimits : public ::testing::Test {
 protected:
  void SetUp() override { reset_strength_settings(); }
  void TearDown() override {
    reset_strength_settings();
    protocol_mode = 0;
  }
};

struct limit_case {
  const char* name;
  int mode_random, skill, limit, elo, fide, level, drawn_elo;
  int depth, weakness;
  const char* output;
};
void PrintTo(const limit_case& c, std::ostream* os) { *os << c.name; }

class StrengthCases : public StrengthLimits, public ::testing::WithParamInterface<limit_case> {};

TEST_P(StrengthCases, GiveTheDepthLimitWeaknessAndMessage) {
  const limit_case& c = GetParam();
  strength_mode_random = c.mode_random;
  skill_level = c.skill;
  uci_limit_strength = c.limit;
  uci_elo = c.elo;
  elo_type_fide = c.fide;
  random_easy_level = c.level;
  level_elo = c.drawn_elo;
  EXPECT_EQ(update_and_capture(), c.output);
  EXPECT_EQ(strength_depth_limit, c.depth);
  EXPECT_EQ(weakness, c.weakness);
  EXPECT_EQ(random_move_mode, c.mode_random && c.level == 1 ? 1 : 0);
}

#define NIVEL(s, d, w) "info string Skill: nivel " #s " (depth " #d ", weakness " #w ")\n"
#define PRESET(n, e, s, d, w) \
  "info string Skill: Random Easy Level " n " (elo " #e ", skill " #s ", depth " #d ", weakness " #w ")\n"

INSTANTIATE_TEST_SUITE_P(
    Settings, StrengthCases,
    ::testing::Values(
        limit_case{"defaults_no_limit", 0, 100, 0, 2900, 1, 2, 0, 0, 0, ""},
        limit_case{"skill_0", 0, 0, 0, 2900, 1, 2, 0, 1, 150, NIVEL(0, 1, 150)},
        limit_case{"skill_1", 0, 1, 0, 2900, 1, 2, 0, 1, 150, NIVEL(1, 1, 150)},
        limit_case{"skill_2", 0, 2, 0, 2900, 1, 2, 0, 2, 150, NIVEL(2, 2, 150)},
        // Skill 10 is Elo 1262, where the fourth ply comes in with the
        // weakness started again from 128.
        limit_case{"skill_10", 0, 10, 0, 2900, 1, 2, 0, 4, 128, NIVEL(10, 4, 128)},
        limit_case{"skill_20", 0, 20, 0, 2900, 1, 2, 0, 4, 99, NIVEL(20, 4, 99)},
        limit_case{"skill_50", 0, 50, 0, 2900, 1, 2, 0, 6, 108, NIVEL(50, 6, 108)},
        // Skill 85 is Elo 2162, the last level below full strength.
        limit_case{"skill_85", 0, 85, 0, 2900, 1, 2, 0, 30, 6, NIVEL(85, 30, 6)},
        limit_case{"skill_86_full_strength", 0, 86, 0, 2900, 1, 2, 0, 0, 0, ""},
        // Below 100 the skill level decides, whatever UCI_LimitStrength says.
        limit_case{"skill_10_over_limit_strength", 0, 10, 1, 1500, 0, 2, 0, 4, 128, NIVEL(10, 4, 128)},
        limit_case{"elo_1350_ccrl", 0, 100, 1, 1350, 0, 2, 0, 4, 108, NIVEL(17, 4, 108)},
        limit_case{"elo_2000_ccrl", 0, 100, 1, 2000, 0, 2, 0, 14, 123, NIVEL(71, 14, 123)},
        limit_case{"elo_2100_ccrl", 0, 100, 1, 2100, 0, 2, 0, 30, 52, NIVEL(79, 30, 52)},
        limit_case{"elo_full_strength_ccrl", 0, 100, 1, full_strength_elo, 0, 2, 0, 30, 2, NIVEL(85, 30, 2)},
        limit_case{"elo_above_full_strength_ccrl", 0, 100, 1, full_strength_elo + 1, 0, 2, 0, 0, 0, ""},
        limit_case{"elo_2900_fide", 0, 100, 1, 2900, 1, 2, 0, 0, 0, "info string Elo: 2900 FIDE = 2783 CCRL\n"},
        limit_case{"elo_2200_fide", 0, 100, 1, 2200, 1, 2, 0, 16, 117,
                   "info string Elo: 2200 FIDE = 2006 CCRL\n" NIVEL(72, 16, 117)},
        limit_case{"elo_750_fide", 0, 100, 1, 750, 1, 2, 0, 2, 150,
                   "info string Elo: 750 FIDE = 394 CCRL\n" NIVEL(2, 2, 150)},
        limit_case{"elo_3200_ccrl_no_limit", 0, 100, 1, 3200, 0, 2, 0, 0, 0, ""},
        limit_case{"elo_3200_fide", 0, 100, 1, 3200, 1, 2, 0, 0, 0, "info string Elo: 3200 FIDE = 3117 CCRL\n"},
        limit_case{"limit_strength_off_no_limit", 0, 100, 0, 750, 1, 2, 0, 0, 0, ""},
        // The presets, each at the lowest Elo of its range.
        limit_case{"random_move", 1, 100, 0, 2900, 1, 1, 0, 1, 115,
                   "info string Skill: Random Easy Level Random_Move (depth 1, weakness 115)\n"},
        limit_case{"newcomer", 1, 100, 0, 2900, 1, 2, 750, 3, 127, PRESET("Newcomer_750_999", 750, 5, 3, 127)},
        limit_case{"beginner", 1, 100, 0, 2900, 1, 3, 1000, 3, 96, PRESET("Beginner_1000_1199", 1000, 7, 3, 96)},
        limit_case{"weak_club", 1, 100, 0, 2900, 1, 4, 1200, 3, 72,
                   PRESET("Weak_Player_Club_1200_1399", 1200, 9, 3, 72)},
        limit_case{"average_club", 1, 100, 0, 2900, 1, 5, 1400, 4, 94,
                   PRESET("Average_Player_Club_1400_1699", 1400, 21, 4, 94)},
        limit_case{"strong_club", 1, 100, 0, 2900, 1, 6, 1700, 6, 112,
                   PRESET("Strong_Player_Club_1700_1999", 1700, 46, 6, 112)},
        limit_case{"expert", 1, 100, 0, 2900, 1, 7, 2000, 14, 123, PRESET("Expert_2000_2199", 2000, 71, 14, 123)},
        limit_case{"expert_2150", 1, 100, 0, 2900, 1, 7, 2150, 30, 10, PRESET("Expert_2000_2199", 2150, 84, 30, 10)},
        // Above full strength a preset plays without a limit.
        limit_case{"expert_full_strength", 1, 100, 0, 2900, 1, 7, 2199, 0, 0, ""},
        limit_case{"board_legend", 1, 100, 0, 2900, 1, 13, 0, 0, 0, ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(StrengthLimits, CurvesAtTheirSegmentEnds) {
  struct {
    int skill, elo;
  } skills[] = {{0, 200},   {1, 200},   {2, 318},   {9, 1144},  {10, 1262},  {11, 1274},
                {50, 1742}, {79, 2090}, {80, 2102}, {99, 2330}, {100, 3200}, {120, 3200}};
  for (const auto& c : skills) EXPECT_EQ(skill_to_elo(c.skill), c.elo) << "skill " << c.skill;
  // Each depth limit starts again from a higher weakness (Elo 1262, 1526,
  // 1694, 1994); full strength ends the table.
  struct {
    int elo, skill, weakness;
  } elos[] = {{201, 1, 150},   {553, 3, 150},   {554, 4, 150},  {1261, 9, 64},   {1262, 10, 128},
              {1525, 31, 57},  {1526, 32, 115}, {1693, 45, 77}, {1694, 46, 112}, {1993, 70, 80},
              {1994, 71, 128}, {2050, 75, 74},  {2100, 79, 52}, {2150, 84, 10},  {full_strength_elo, 85, 2},
              {3199, 99, 2}};
  for (const auto& c : elos) {
    EXPECT_EQ(elo_to_skill(c.elo), c.skill) << "Elo " << c.elo;
    EXPECT_EQ(weakness_for_elo(c.elo), c.weakness) << "Elo " << c.elo;
  }
  struct {
    int elo, threshold;
  } thresholds[] = {{750, -800},  {800, -800}, {1000, -667}, {1250, -500}, {1700, -200},
                    {2000, -125}, {2499, -1},  {2500, 0},    {3200, 0}};
  for (const auto& c : thresholds) EXPECT_EQ(see_threshold_for_elo(c.elo), c.threshold) << "Elo " << c.elo;
}

// The limits of one setting, printed messages dropped.
struct limits {
  int depth, weakness;
};
limits limits_now() {
  update_and_capture();
  return {strength_depth_limit, weakness};
}
// The limits of a higher label may not be weaker: the depth limit never
// falls (0 = none counts as the deepest), and at the same depth the
// weakness never rises. Where the depth rises the weakness may start again
// higher: one ply is worth more than the weakness it replaces.
void expect_not_weaker(const limits& now, const limits& last, const char* what, int value) {
  if (now.depth == 0) {
    EXPECT_EQ(now.weakness, 0) << what << " " << value;
    return;
  }
  ASSERT_NE(last.depth, 0) << what << " " << value;
  ASSERT_GE(now.depth, last.depth) << what << " " << value;
  if (now.depth == last.depth) {
    ASSERT_LE(now.weakness, last.weakness) << what << " " << value;
  }
}

TEST_F(StrengthLimits, LimitsEaseMonotonicallyAsTheLabelRises) {
  // Every UCI_Elo as CCRL; above full strength there is no limit.
  uci_limit_strength = 1;
  elo_type_fide = 0;
  uci_elo = 750;
  limits last = limits_now();
  int first_unlimited = 0;
  for (int e = 751; e <= 3200; ++e) {
    uci_elo = e;
    const limits now = limits_now();
    expect_not_weaker(now, last, "UCI_Elo", e);
    if (now.depth == 0 && !first_unlimited) first_unlimited = e;
    last = now;
  }
  EXPECT_EQ(first_unlimited, full_strength_elo + 1);

  // Every skill level, and its Elo rising with it; the levels above full
  // strength play without a limit.
  uci_limit_strength = 0;
  skill_level = 0;
  last = limits_now();
  int first_unlimited_skill = 0;
  for (int s = 1; s <= 100; ++s) {
    skill_level = s;
    const limits now = limits_now();
    expect_not_weaker(now, last, "skill", s);
    if (s >= 2) {
      EXPECT_GT(skill_to_elo(s), skill_to_elo(s - 1)) << "skill " << s;
    }
    if (now.depth == 0 && !first_unlimited_skill) first_unlimited_skill = s;
    last = now;
  }
  ASSERT_GT(first_unlimited_skill, 10);
  EXPECT_GT(skill_to_elo(first_unlimited_skill), full_strength_elo);
  EXPECT_LE(skill_to_elo(first_unlimited_skill - 1), full_strength_elo);
  // Skill and Elo convert both ways from skill 10 on.
  for (int s = 10; s <= 99; ++s) EXPECT_EQ(elo_to_skill(skill_to_elo(s)), s) << "skill " << s;

  // The Elo-to-skill curve rises with the Elo as well.
  for (int e = 202; e <= 3199; ++e) ASSERT_GE(elo_to_skill(e), elo_to_skill(e - 1)) << "Elo " << e;
}

// Two quiet candidates 100 apart, searched with a deep limit: however large
// the weakness, the lower-scored move is never the likelier choice, and a
// larger weakness never makes the better move likelier.
TEST_F(StrengthLimits, LargerWeaknessNeverFavoursTheLowerScore) {
  init_engine_for_tests();
  setup_fen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
  root_move_count = 2;
  root_result_moves[0] = find_move("e2e4");
  root_result_scores[0] = 60;
  root_result_moves[1] = find_move("a2a3");
  root_result_scores[1] = -40;
  strength_depth_limit = 10;
  int last_best = 2001;
  for (int w : {1, 32, 64, 100, 127, 128, 129, 150}) {
    weakness = w;
    int best = 0;
    testing::internal::CaptureStdout();
    for (unsigned seed = 1; seed <= 2000; ++seed) {
      std::srand(seed);
      pv_table[0][0] = root_result_moves[0];
      choose_weakened_move(root_result_moves, root_result_scores, root_move_count);
      best += pv_table[0][0] == root_result_moves[0];
    }
    testing::internal::GetCapturedStdout();
    // From 128 up the gap is gone and the two are even (about 1,000 each).
    EXPECT_GE(best, 950) << "weakness " << w;
    EXPECT_LE(best, last_best + 40) << "weakness " << w;  // a little room for the seeds
    last_best = best;
  }
}

TEST_F(StrengthLimits, MessageOnlyWhenItChangesButTheEloPairEveryTime) {
  skill_level = 30;
  EXPECT_EQ(update_and_capture(), NIVEL(30, 4, 64));
  EXPECT_EQ(update_and_capture(), "");
  skill_level = 100;  // no limit: nothing printed, the last message is kept
  EXPECT_EQ(update_and_capture(), "");
  EXPECT_EQ(strength_depth_limit, 0);
  skill_level = 30;
  EXPECT_EQ(update_and_capture(), "");
  EXPECT_EQ(strength_depth_limit, 4);

  skill_level = 100;
  uci_limit_strength = 1;
  uci_elo = 2000;
  EXPECT_EQ(update_and_capture(), "info string Elo: 2000 FIDE = 1783 CCRL\n" NIVEL(53, 7, 104));
  EXPECT_EQ(update_and_capture(), "info string Elo: 2000 FIDE = 1783 CCRL\n");
}

TEST_F(StrengthLimits, PresetDrawsItsEloOnceWithinItsRange) {
  const struct {
    int level, low, high;
  } ranges[] = {{2, 750, 999},    {3, 1000, 1199},  {4, 1200, 1399},  {5, 1400, 1699},
                {6, 1700, 1999},  {7, 2000, 2199},  {8, 2200, 2299},  {9, 2300, 2399},
                {10, 2400, 2499}, {11, 2500, 2699}, {12, 2700, 2799}, {13, 2882, 2882}};
  strength_mode_random = 1;
  for (const auto& r : ranges) {
    const char* name = random_easy_level_names[r.level - 1];
    random_easy_level = r.level;
    int seen_low = 99999, seen_high = 0;
    for (unsigned seed = 1; seed <= 200; ++seed) {
      std::srand(seed);
      level_elo = 0;
      update_and_capture();
      ASSERT_GE(level_elo, r.low) << name;
      ASSERT_LE(level_elo, r.high) << name;
      seen_low = std::min(seen_low, level_elo);
      seen_high = std::max(seen_high, level_elo);
    }
    if (r.high > r.low) {
      EXPECT_LT(seen_low, seen_high) << name;
    }
    // Drawn once: a later update keeps it.
    const int drawn = level_elo;
    update_and_capture();
    EXPECT_EQ(level_elo, drawn) << name;
  }
}

// Searches the position in the UCI dialect to a fixed depth (thinking
// output captured and dropped); the weakened choice runs at its end.
std::string uci_search(const char* fen, int depth) {
  setup_fen(fen);
  protocol_mode = 2;
  search_mode = 1;
  time_budget_ms = no_time_limit;
  max_search_depth = depth;
  testing::internal::CaptureStdout();
  find_best_move();
  std::string out = testing::internal::GetCapturedStdout();
  search_mode = 0;
  protocol_mode = 0;
  return out;
}

const char middlegame_fen[] = "r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4";

TEST_F(StrengthLimits, WeakenedChoiceIsALegalSearchedMoveSeededAlike) {
  init_engine_for_tests();
  skill_level = 10;
  update_and_capture();
  ASSERT_EQ(strength_depth_limit, 4);
  for (unsigned seed = 1; seed <= 12; ++seed) {
    std::srand(seed);
    const std::string out = uci_search(middlegame_fen, 10);
    // The depth limit held: no iteration beyond 4.
    EXPECT_EQ(out.find("info depth 5 "), std::string::npos);
    const packed_move m = pv_table[0][0];
    EXPECT_EQ(pv_table[0][1], no_move);
    EXPECT_TRUE(contains(legal_moves(), m)) << move_text(m);
    bool searched = false;
    for (int i = 0; i < root_move_count; ++i) searched |= root_result_moves[i] == m;
    EXPECT_TRUE(searched) << move_text(m);
  }
  std::srand(7);
  uci_search(middlegame_fen, 10);
  const packed_move first = pv_table[0][0];
  std::srand(7);
  uci_search(middlegame_fen, 10);
  EXPECT_EQ(pv_table[0][0], first);
}

TEST_F(StrengthLimits, NoChoiceWithOneLegalMoveNorAtFullStrength) {
  init_engine_for_tests();
  skill_level = 0;
  update_and_capture();
  // Black in check with one way out.
  const std::string out = uci_search("k6R/8/2K5/8/8/8/8/8 b - - 0 1", 4);
  EXPECT_EQ(move_text(pv_table[0][0]), "a8a7");
  EXPECT_EQ(out.find("Skill: plays"), std::string::npos);

  reset_strength_settings();
  std::srand(3);
  uci_search(middlegame_fen, 3);
  const packed_move full = pv_table[0][0];
  const packed_move ponder = pv_table[0][1];
  EXPECT_NE(ponder, no_move);
  for (unsigned seed = 4; seed < 8; ++seed) {
    std::srand(seed);
    uci_search(middlegame_fen, 3);
    EXPECT_EQ(pv_table[0][0], full);
    EXPECT_EQ(pv_table[0][1], ponder);
  }
}

TEST_F(StrengthLimits, RandomMovePicksEveryLegalMoveAboutEvenly) {
  init_engine_for_tests();
  strength_mode_random = 1;
  random_easy_level = 1;
  update_and_capture();
  ASSERT_EQ(random_move_mode, 1);
  const char fen[] = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
  const std::string out = uci_search(fen, 8);
  EXPECT_EQ(out.find("info depth 2 "), std::string::npos);  // one iteration only
  const std::vector<packed_move> legal = legal_moves();
  ASSERT_EQ(legal.size(), 20u);
  std::map<packed_move, int> count;
  const packed_move searched_best = pv_table[0][0];
  testing::internal::CaptureStdout();
  for (unsigned seed = 1; seed <= 2000; ++seed) {
    std::srand(seed);
    pv_table[0][0] = searched_best;
    choose_weakened_move(root_result_moves, root_result_scores, root_move_count);
    ++count[pv_table[0][0]];
    ASSERT_EQ(pv_table[0][1], no_move);
  }
  // The random pick is played silently, also when it differs from the
  // searched move.
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  ASSERT_EQ(count.size(), 20u);
  for (const auto& [m, n] : count) {
    EXPECT_TRUE(contains(legal, m)) << move_text(m);
    EXPECT_GT(n, 50) << move_text(m);  // 100 expected for each of 20
    EXPECT_LT(n, 150) << move_text(m);
  }
}

// The exchange filter on hand-made root results: a queen capture of a
// knight that a pawn defends loses 650 by exchange.
class WeakenedFilter : public StrengthLimits {
 protected:
  packed_move capture = 0, quiet = 0;
  void SetUp() override {
    StrengthLimits::SetUp();
    init_engine_for_tests();
    setup_fen("4k3/8/4p3/3n4/8/8/8/3QK3 w - - 0 1");
    capture = find_move("d1d5");
    quiet = find_move("e1f2");
    ASSERT_NE(capture, no_move);
    ASSERT_NE(quiet, no_move);
    root_move_count = 2;
    // A small weakness and a deep limit: the best kept candidate wins.
    weakness = 1;
    strength_depth_limit = 10;
  }
  packed_move choose(packed_move first, int first_score, packed_move second, int second_score) {
    root_result_moves[0] = first;
    root_result_scores[0] = first_score;
    root_result_moves[1] = second;
    root_result_scores[1] = second_score;
    pv_table[0][0] = first;
    pv_table[0][1] = second;
    testing::internal::CaptureStdout();
    choose_weakened_move(root_result_moves, root_result_scores, root_move_count);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(pv_table[0][1], no_move);
    return pv_table[0][0];
  }
};

TEST_F(WeakenedFilter, LosingCaptureKeptOrDroppedByElo) {
  uci_limit_strength = 1;
  uci_elo = 1000;  // threshold -667
  EXPECT_EQ(choose(capture, 300, quiet, 0), capture);
  uci_elo = 1250;  // threshold -500
  EXPECT_EQ(choose(capture, 300, quiet, 0), quiet);
  // A quiet move is never dropped, whatever its exchange.
  EXPECT_EQ(choose(quiet, 300, capture, 0), quiet);
}

struct contender_case {
  const char* name;
  int depth_limit, weakness;
  bool fifth_possible;
};
void PrintTo(const contender_case& c, std::ostream* os) { *os << c.name; }

class WeakenedContenders : public StrengthLimits, public ::testing::WithParamInterface<contender_case> {};

// Five quiet candidates 10 apart: which of them can be chosen depends on
// the depth limit and the weakness.
TEST_P(WeakenedContenders, ChoiceSpreadsOverTheContenders) {
  const contender_case& c = GetParam();
  init_engine_for_tests();
  setup_fen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
  const char* texts[5] = {"e2e4", "d2d4", "g1f3", "c2c4", "b1c3"};
  root_move_count = 5;
  for (int i = 0; i < 5; ++i) {
    root_result_moves[i] = find_move(texts[i]);
    root_result_scores[i] = 50 - 10 * i;
  }
  strength_depth_limit = c.depth_limit;
  weakness = c.weakness;
  std::map<std::string, int> count;
  testing::internal::CaptureStdout();
  for (unsigned seed = 1; seed <= 400; ++seed) {
    std::srand(seed);
    pv_table[0][0] = root_result_moves[0];
    choose_weakened_move(root_result_moves, root_result_scores, root_move_count);
    ++count[move_text(pv_table[0][0])];
  }
  testing::internal::GetCapturedStdout();
  for (const auto& [text, n] : count) EXPECT_TRUE(std::find(texts, texts + 5, text) != texts + 5) << text;
  for (int i = 0; i < 4; ++i) EXPECT_GT(count[texts[i]], 0) << texts[i];
  EXPECT_EQ(count["b1c3"] > 0, c.fifth_possible);
}

INSTANTIATE_TEST_SUITE_P(Limits, WeakenedContenders,
                         ::testing::Values(contender_case{"deep_limit_four_contenders", 10, 150, false},
                                           contender_case{"small_weakness_four_contenders", 2, 80, false},
                                           contender_case{"shallow_limit_more_contenders", 1, 150, true},
                                           contender_case{"depth_3_fifth_gets_a_damped_chance", 3, 150, true},
                                           contender_case{"depth_3_weakness_80_no_fifth", 3, 80, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(WeakenedFilter, AllCandidatesDroppedPlaysTheBestScored) {
  uci_limit_strength = 1;
  uci_elo = 2500;  // threshold 0
  root_move_count = 1;
  root_result_moves[1] = no_move;
  root_result_moves[0] = capture;
  root_result_scores[0] = -50;
  pv_table[0][0] = quiet;  // as if the search had answered something else
  testing::internal::CaptureStdout();
  choose_weakened_move(root_result_moves, root_result_scores, root_move_count);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(pv_table[0][0], capture);
  EXPECT_EQ(out, "info string Skill: plays d1d5\n");
}

TEST_F(WeakenedFilter, ResultsNotReachedBySearchAreNeverPlayed) {
  // The last pass reached only the first entry; the second was never set.
  root_result_moves[0] = quiet;
  root_result_scores[0] = 0;
  root_result_moves[1] = no_move;
  weakness = 150;
  strength_depth_limit = 1;
  for (unsigned seed = 1; seed <= 20; ++seed) {
    std::srand(seed);
    pv_table[0][0] = quiet;
    choose_weakened_move(root_result_moves, root_result_scores, root_move_count);
    EXPECT_EQ(pv_table[0][0], quiet);
  }
}

}  // namespace
