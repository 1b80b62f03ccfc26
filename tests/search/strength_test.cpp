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

// Puts the six settings and the limits back to their start-up values.
void reset_strength() {
  strength_mode_random = 0;
  skill_level = 100;
  uci_limit_strength = 0;
  uci_elo = 2900;
  elo_type_fide = 1;
  random_easy_level = 2;
  level_elo = 0;
  random_move_mode = 0;
  strength_depth_limit = 0;
  weakness = 0;
  last_strength_message[0] = '\0';
}

// update_strength_limits with what it printed.
std::string update_and_capture() {
  testing::internal::CaptureStdout();
  update_strength_limits();
  return testing::internal::GetCapturedStdout();
}

class StrengthLimits : public ::testing::Test {
 protected:
  void SetUp() override { reset_strength(); }
  void TearDown() override {
    reset_strength();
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
        limit_case{"skill_0", 0, 0, 0, 2900, 1, 2, 0, 1, 115, NIVEL(0, 1, 115)},
        limit_case{"skill_1", 0, 1, 0, 2900, 1, 2, 0, 1, 115, NIVEL(1, 1, 115)},
        limit_case{"skill_10", 0, 10, 0, 2900, 1, 2, 0, 2, 115, NIVEL(10, 2, 115)},
        limit_case{"skill_50", 0, 50, 0, 2900, 1, 2, 0, 10, 130, NIVEL(50, 10, 130)},
        limit_case{"skill_99", 0, 99, 0, 2900, 1, 2, 0, 19, 48, NIVEL(99, 19, 48)},
        // Below 100 the skill level decides, whatever UCI_LimitStrength says.
        limit_case{"skill_10_over_limit_strength", 0, 10, 1, 1500, 0, 2, 0, 2, 115, NIVEL(10, 2, 115)},
        limit_case{"elo_2900_ccrl", 0, 100, 1, 2900, 0, 2, 0, 15, 104, NIVEL(78, 15, 104)},
        limit_case{"elo_2900_fide", 0, 100, 1, 2900, 1, 2, 0, 11, 76,
                   "info string Elo: 2900 FIDE = 2783 CCRL\n" NIVEL(56, 11, 76)},
        limit_case{"elo_750_fide", 0, 100, 1, 750, 1, 2, 0, 3, 115,
                   "info string Elo: 750 FIDE = 394 CCRL\n" NIVEL(15, 3, 115)},
        limit_case{"elo_3200_ccrl_no_limit", 0, 100, 1, 3200, 0, 2, 0, 0, 0, ""},
        limit_case{"elo_3200_fide", 0, 100, 1, 3200, 1, 2, 0, 18, 48,
                   "info string Elo: 3200 FIDE = 3117 CCRL\n" NIVEL(94, 18, 48)},
        limit_case{"limit_strength_off_no_limit", 0, 100, 0, 750, 1, 2, 0, 0, 0, ""},
        // The presets, each at the lowest Elo of its range.
        limit_case{"random_move", 1, 100, 0, 2900, 1, 1, 0, 1, 115,
                   "info string Skill: Random Easy Level Random_Move (depth 1, weakness 115)\n"},
        limit_case{"newcomer", 1, 100, 0, 2900, 1, 2, 750, 3, 98, PRESET("Newcomer_750_999", 750, 16, 3, 98)},
        limit_case{"beginner", 1, 100, 0, 2900, 1, 3, 1000, 3, 93, PRESET("Beginner_1000_1199", 1000, 16, 3, 93)},
        limit_case{"weak_club", 1, 100, 0, 2900, 1, 4, 1200, 3, 101,
                   PRESET("Weak_Player_Club_1200_1399", 1200, 19, 3, 101)},
        limit_case{"average_club", 1, 100, 0, 2900, 1, 5, 1400, 4, 150,
                   PRESET("Average_Player_Club_1400_1699", 1400, 20, 4, 150)},
        limit_case{"strong_club", 1, 100, 0, 2900, 1, 6, 1700, 4, 119,
                   PRESET("Strong_Player_Club_1700_1999", 1700, 21, 4, 119)},
        limit_case{"expert", 1, 100, 0, 2900, 1, 7, 2000, 5, 135, PRESET("Expert_2000_2199", 2000, 25, 5, 135)},
        limit_case{"candidate_master", 1, 100, 0, 2900, 1, 8, 2200, 6, 132,
                   PRESET("Candidate_Master_2200_2299", 2200, 31, 6, 132)},
        limit_case{"fide_master", 1, 100, 0, 2900, 1, 9, 2300, 7, 129,
                   PRESET("FIDE_Master_2300_2399", 2300, 36, 7, 129)},
        limit_case{"international_master", 1, 100, 0, 2900, 1, 10, 2400, 8, 105,
                   PRESET("International_Master_2400_2499", 2400, 40, 8, 105)},
        limit_case{"grand_master", 1, 100, 0, 2900, 1, 11, 2500, 8, 121,
                   PRESET("Grand_Master_2500_2699", 2500, 42, 8, 121)},
        limit_case{"super_grand_master_top", 1, 100, 0, 2900, 1, 12, 2799, 11, 64,
                   PRESET("Super_Grand_Master_2700_2799", 2799, 57, 11, 64)},
        limit_case{"board_legend", 1, 100, 0, 2900, 1, 13, 0, 14, 96, PRESET("Board_Legend_2882", 2882, 72, 14, 96)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(StrengthLimits, CurvesAtTheirSegmentEnds) {
  struct {
    int skill, elo;
  } skills[] = {{0, 200},   {1, 200},   {2, 213},   {15, 394},  {16, 437},  {18, 524},   {19, 1200},
                {20, 1400}, {21, 1682}, {22, 1835}, {44, 2565}, {81, 2910}, {100, 3200}, {120, 3200}};
  for (const auto& c : skills) EXPECT_EQ(skill_to_elo(c.skill), c.elo) << "skill " << c.skill;
  struct {
    int elo, skill, weakness;
  } elos[] = {{201, 1, 115},   {394, 15, 115},  {395, 15, 115}, {525, 18, 104},
              {1400, 20, 150}, {2911, 81, 102}, {3099, 93, 49}, {3100, 93, 48}};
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

TEST_F(StrengthLimits, MessageOnlyWhenItChangesButTheEloPairEveryTime) {
  skill_level = 30;
  EXPECT_EQ(update_and_capture(), NIVEL(30, 6, 87));
  EXPECT_EQ(update_and_capture(), "");
  skill_level = 100;  // no limit: nothing printed, the last message is kept
  EXPECT_EQ(update_and_capture(), "");
  EXPECT_EQ(strength_depth_limit, 0);
  skill_level = 30;
  EXPECT_EQ(update_and_capture(), "");
  EXPECT_EQ(strength_depth_limit, 6);

  skill_level = 100;
  uci_limit_strength = 1;
  uci_elo = 2900;
  EXPECT_EQ(update_and_capture(), "info string Elo: 2900 FIDE = 2783 CCRL\n" NIVEL(56, 11, 76));
  EXPECT_EQ(update_and_capture(), "info string Elo: 2900 FIDE = 2783 CCRL\n");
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
  ASSERT_EQ(strength_depth_limit, 2);
  for (unsigned seed = 1; seed <= 12; ++seed) {
    std::srand(seed);
    const std::string out = uci_search(middlegame_fen, 10);
    // The depth limit held: no iteration beyond 2.
    EXPECT_EQ(out.find("info depth 3 "), std::string::npos);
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

  reset_strength();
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
