// The strength options fed in this process: each value, listed or not, a
// number or not, lands in the setting as a whole and the limits follow at
// once.
#include <gtest/gtest.h>

#include <string>

#include "front/uci.h"
#include "runtime/settings.h"
#include "search/strength.h"
#include "tests/support/engine_setup.h"

namespace {

class StrengthOptions : public testing::Test {
 protected:
  void SetUp() override {
    reset_strength_settings();
    protocol_mode = 2;
  }
  void TearDown() override {
    reset_strength_settings();
    protocol_mode = 0;
  }
  // One "setoption" line; returns what it printed.
  static std::string set(const char* name, const char* value) {
    std::string line = std::string("setoption name ") + name + " value " + value;
    testing::internal::CaptureStdout();
    uci_command(line.data());
    return testing::internal::GetCapturedStdout();
  }
};

TEST_F(StrengthOptions, UnknownComboValuesTakeTheirFirstChoiceAndUpdateTheLimits) {
  set("UCI_LimitStrength", "true");
  set("UCI_Elo", "1500");
  ASSERT_EQ(elo_type_fide, 1);
  const int fide_depth = strength_depth_limit, fide_weakness = weakness;
  // An unknown type is CCRL: 1500 is then taken as it is, not converted.
  EXPECT_EQ(set("Elo Type", "ELO").find("FIDE ="), std::string::npos);
  EXPECT_EQ(elo_type_fide, 0);
  set("Elo Type", "FIDE");
  EXPECT_EQ(strength_depth_limit, fide_depth);
  EXPECT_EQ(weakness, fide_weakness);
  set("Elo Type", "FIDE CCRL");
  EXPECT_EQ(elo_type_fide, 0);

  // An unknown preset is "Newcomer_750_999" with a new Elo drawn.
  set("Strength Mode", "Random Easy Level");
  set("Random Easy Level", "Random_Move");
  ASSERT_EQ(random_move_mode, 1);
  const std::string newcomer = set("Random Easy Level", "Club_Player");
  EXPECT_EQ(random_easy_level, 2);
  EXPECT_EQ(random_move_mode, 0);
  EXPECT_GE(level_elo, 750);
  EXPECT_LE(level_elo, 999);
  EXPECT_EQ(newcomer.rfind("info string Skill: Random Easy Level Newcomer_750_999 (elo ", 0), 0u) << newcomer;

  // An unknown mode is "Skill Level": Skill Level 100 with UCI_Elo 1500
  // CCRL, the same limits as that setting gives on its own.
  set("Elo Type", "CCRL");
  set("Strength Mode", "Random Easy Level");
  const std::string skill_mode = set("Strength Mode", "Easy");
  EXPECT_EQ(strength_mode_random, 0);
  EXPECT_EQ(skill_mode.rfind("info string Skill: nivel ", 0), 0u) << skill_mode;
  const int depth = strength_depth_limit, weak = weakness;
  reset_strength_settings();
  set("Elo Type", "CCRL");
  set("UCI_Elo", "1500");
  set("UCI_LimitStrength", "true");
  EXPECT_EQ(strength_depth_limit, depth);
  EXPECT_EQ(weakness, weak);
}

TEST_F(StrengthOptions, NumbersOutOfRangeOrNotNumbersClamp) {
  const struct {
    const char* name;
    const char* value;
    int* setting;
    int expected;
  } cases[] = {
      {"UCI_Elo", "abc", &uci_elo, 750},
      {"UCI_Elo", "-20", &uci_elo, 750},
      {"UCI_Elo", "99999", &uci_elo, 3200},
      {"UCI_Elo", " 2100x", &uci_elo, 2100},
      {"Skill Level", "strong", &skill_level, 0},
      {"Skill Level", "101", &skill_level, 100},
      {"UCI_LimitStrength", "yes", &uci_limit_strength, 0},
      {"UCI_LimitStrength", "True", &uci_limit_strength, 1},
  };
  for (const auto& c : cases) {
    *c.setting = -12345;
    set(c.name, c.value);
    EXPECT_EQ(*c.setting, c.expected) << c.name << " " << c.value;
  }
  // The limits follow the clamped value: Skill Level "strong" is 0.
  set("Skill Level", "strong");
  EXPECT_EQ(strength_depth_limit, 1);
  EXPECT_GT(weakness, 0);
}

}  // namespace
