// The number reader behind every numeric command word and option value:
// values of any length are clamped, never wrapped.
#include <gtest/gtest.h>

#include <climits>

#include "runtime/numbers.h"

namespace {

TEST(ClampedNumbers, ReadsSignAndDigitsAndClampsAnyLength) {
  struct number_case {
    const char* text;
    int low, high;
    int found;
    int value;     // when found
    int consumed;  // characters up to the end of the digits, when found
  };
  const number_case cases[] = {
      {"42", 0, 100, 1, 42, 2},
      {"  \t-7 rest", -10, 10, 1, -7, 5},
      {"+15", 0, 5000, 1, 15, 3},
      {"250ms", 0, 5000, 1, 250, 3},
      {"0", 1, 64, 1, 1, 1},
      {"600000000", 0, 5000, 1, 5000, 9},
      // atoi turns these into INT_MIN, 1 and 100.
      {"2147483648", 0, 5000, 1, 5000, 10},
      {"4294967297", 1, 64, 1, 64, 10},
      {"-4294967196", 0, 100, 1, 0, 11},
      {"99999999999999999999999999", INT_MIN, INT_MAX, 1, INT_MAX, 26},
      {"-99999999999999999999999999", INT_MIN, INT_MAX, 1, INT_MIN, 27},
      {"2147483647", INT_MIN, INT_MAX, 1, INT_MAX, 10},
      {"-2147483648", INT_MIN, INT_MAX, 1, INT_MIN, 11},
      // No digits: nothing is read.
      {"", 0, 10, 0, 0, 0},
      {"x12", 0, 10, 0, 0, 0},
      {"-", 0, 10, 0, 0, 0},
      {"+-3", 0, 10, 0, 0, 0},
      {"\n5", 0, 10, 0, 0, 0},
  };
  for (const auto& c : cases) {
    int value = -12345;
    const char* end = nullptr;
    EXPECT_EQ(read_clamped_int(c.text, c.low, c.high, &value, &end), c.found) << c.text;
    if (c.found) {
      EXPECT_EQ(value, c.value) << c.text;
      EXPECT_EQ(end - c.text, c.consumed) << c.text;
    } else {
      EXPECT_EQ(value, -12345) << c.text;
      EXPECT_EQ(end, nullptr) << c.text;
    }
  }
  int value = 3;
  EXPECT_EQ(read_clamped_int(nullptr, 0, 10, &value), 0);
  EXPECT_EQ(value, 3);
}

TEST(ClampedNumbers, TextWithoutANumberCountsAsZeroThenClamped) {
  EXPECT_EQ(clamped_int_or_zero("x", 0, 5000), 0);
  EXPECT_EQ(clamped_int_or_zero("", 1, 64), 1);
  EXPECT_EQ(clamped_int_or_zero(nullptr, 750, 3200), 750);
  EXPECT_EQ(clamped_int_or_zero("true", -10, -5), -5);
  EXPECT_EQ(clamped_int_or_zero("77", 0, 100), 77);
}

}  // namespace
