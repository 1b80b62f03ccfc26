// Defaults of the settings and the bounded path copy.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "runtime/settings.h"

namespace {

// Reads the globals as they stand, so it holds only while no earlier test in the same process has
// left one changed.
TEST(Settings, DefaultsBeforeAnyCommand) {
  EXPECT_EQ(hash_size_mb, 256);
  EXPECT_EQ(use_nn, 1);
  EXPECT_STREQ(book_path, "velmora.bin");
  EXPECT_STREQ(bitbase_dir, "./egbb/");
  EXPECT_EQ(bitbase_cache_mb, 32);
  EXPECT_EQ(bitbase_load_mode, 1);
  EXPECT_EQ(move_overhead_ms, 15);
  EXPECT_EQ(own_book_enabled, 0);
  EXPECT_EQ(log_enabled, 0);
  EXPECT_EQ(multipv_setting, 1);
  EXPECT_EQ(uci_limit_strength, 0);
  EXPECT_EQ(uci_elo, 2900);
  EXPECT_EQ(elo_type_fide, 1);
  EXPECT_EQ(strength_mode_random, 0);
  EXPECT_EQ(skill_level, 100);
  EXPECT_EQ(random_easy_level, 2);
  EXPECT_EQ(uci_ponder, 1);
  EXPECT_EQ(gui_sends_ucinewgame, 1);
  EXPECT_EQ(ponder_allowed, 0);
  EXPECT_EQ(post_thinking, 0);
  EXPECT_EQ(protocol_mode, 0);
  EXPECT_EQ(log_file, nullptr);
}

TEST(Settings, PathSettingIsCutTo63Characters) {
  struct Case {
    size_t length;
    size_t kept;
  };
  // The lengths 62, 63 and 64 straddle the limit: 63 characters are kept whole, while 64 loses its
  // last one.
  const Case cases[] = {{0, 0}, {1, 1}, {62, 62}, {63, 63}, {64, 63}, {500, 63}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.length);
    char setting[path_setting_size + 8];
    // '#' does not occur in the a to z values, so a letter or terminator written into the 8 bytes
    // past the setting shows up below.
    memset(setting, '#', sizeof setting);
    std::string value;
    for (size_t i = 0; i < c.length; ++i) value += (char)('a' + i % 26);
    set_path_setting(setting, value.c_str());
    EXPECT_EQ(strlen(setting), c.kept);
    EXPECT_EQ(std::string(setting), value.substr(0, c.kept));
    for (size_t i = path_setting_size; i < sizeof setting; ++i)
      ASSERT_EQ(setting[i], '#') << "written past the setting at " << i;
  }
}

TEST(Settings, PathSettingReplacesTheOldValue) {
  char saved[path_setting_size];
  // This test writes the real global, so the array is saved here and copied back at the end. The
  // checks are EXPECT, which lets the run reach that copy after a failure.
  memcpy(saved, book_path, sizeof saved);
  set_path_setting(book_path, "a/very/long/directory/name/that/goes/on/and/on/book.bin");
  // A shorter value over a longer one: without a new terminator the tail of the old path would
  // still be read.
  set_path_setting(book_path, "b.bin");
  EXPECT_STREQ(book_path, "b.bin");
  set_path_setting(book_path, nullptr);
  EXPECT_STREQ(book_path, "");
  memcpy(book_path, saved, sizeof saved);
}

}  // namespace
