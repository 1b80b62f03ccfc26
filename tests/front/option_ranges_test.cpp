// Numeric UCI options and command-line words, fed in this process: every
// value lands in its announced range, whatever its size.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "front/startup.h"
#include "front/uci.h"
#include "runtime/settings.h"

namespace {

// Keeps the settings these tests write and gives them back.
class OptionRanges : public testing::Test {
 protected:
  void SetUp() override {
    // The order here must match the indexes in TearDown: a setting added to one list needs the
    // same place in the other. protocol_mode is not saved; TearDown sets it to 0, whatever it was
    // before.
    saved_ = {hash_size_mb, move_overhead_ms, multipv_setting, uci_elo, skill_level, bitbase_cache_mb};
    protocol_mode = 2;
  }
  void TearDown() override {
    hash_size_mb = saved_[0];
    move_overhead_ms = saved_[1];
    multipv_setting = saved_[2];
    uci_elo = saved_[3];
    skill_level = saved_[4];
    bitbase_cache_mb = saved_[5];
    protocol_mode = 0;
  }
  static void uci(const std::string& text) {
    std::string line = text;
    // uci_command takes a writable char*, so the text is copied into a local string that lives
    // until the call returns.
    uci_command(line.data());
  }

 private:
  std::vector<int> saved_;
};

TEST_F(OptionRanges, UciSpinOptionsAreClampedToTheirRanges) {
  struct option_case {
    const char* name;
    const char* value;
    int* setting;
    int expected;
  };
  // Several large values would wrap to a plausible number: 4294967360 is 2^32 + 64 and wraps to
  // 64, inside 4..1024, so only the expected 1024 tells clamping from wrapping. Text without
  // digits counts as 0 and is then clamped like a number.
  const option_case cases[] = {
      {"Move Overhead", "250", &move_overhead_ms, 250},
      {"Move Overhead", "600000000", &move_overhead_ms, 5000},
      {"Move Overhead", "2147483648", &move_overhead_ms, 5000},  // atoi: INT_MIN
      {"Move Overhead", "-40", &move_overhead_ms, 0},
      {"Move Overhead", "fast", &move_overhead_ms, 0},
      {"MultiPV", "4294967297", &multipv_setting, 64},  // atoi: 1
      {"MultiPV", "-3", &multipv_setting, 1},
      {"UCI_Elo", "4294967296", &uci_elo, 3200},  // atoi: 0
      {"UCI_Elo", "1800", &uci_elo, 1800},
      {"Skill Level", "-4294967196", &skill_level, 0},  // atoi: 100
      {"Skill Level", "55", &skill_level, 55},
      {"EGBB Cache Size", "0", &bitbase_cache_mb, 4},
      {"EGBB Cache Size", "4294967360", &bitbase_cache_mb, 1024},  // atoi: 64
      {"EGBB Cache Size", "64", &bitbase_cache_mb, 64},
      // Clamped to 8..1024 when the tables are sized; the value must not
      // wrap to the other end before that.
      {"Hash", "2147483648", &hash_size_mb, INT_MAX},
      {"Hash", "-99999999999", &hash_size_mb, INT_MIN},
      {"Hash", "64", &hash_size_mb, 64},
  };
  // Each setting starts at -12345, a value no row expects, so a command that leaves it untouched
  // fails its row.
  for (const auto& c : cases) {
    *c.setting = -12345;
    uci(std::string("setoption name ") + c.name + " value " + c.value);
    EXPECT_EQ(*c.setting, c.expected) << c.name << " " << c.value;
  }
}

TEST_F(OptionRanges, CommandLineNumbersAreClamped) {
  struct word_case {
    const char* word;
    const char* value;
    int* setting;
    int expected;
  };
  // A value may begin with a dash: "-1" must be taken as the number for --move-overhead, giving 0
  // after the clamp, not as another option.
  const word_case cases[] = {
      {"move_overhead", "99999999999", &move_overhead_ms, 5000},
      {"--move-overhead", "-1", &move_overhead_ms, 0},
      {"--move-overhead", "120", &move_overhead_ms, 120},
      {"hash", "4294967304", &hash_size_mb, INT_MAX},  // atoi: 8
      {"--hash", "32", &hash_size_mb, 32},
  };
  for (const auto& c : cases) {
    *c.setting = -12345;
    // The strings own the writable characters argv points to and must outlive the call. argv has
    // no closing null pointer, so the count 3 is its only end mark.
    std::string program = "velmora", word = c.word, value = c.value;
    char* argv[] = {program.data(), word.data(), value.data()};
    parse_command_line(3, argv);
    EXPECT_EQ(*c.setting, c.expected) << c.word << " " << c.value;
  }
}

}  // namespace
