// The behaviour that sets the Android programs apart, over pipes. These
// tests drive an Android build's program: VELMORA_FLAVOUR names which one
// ("android-x86_64" or "android-arm64") and VELMORA_PROGRAM the program
// (.ci/run sets both); without them they are skipped.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <regex>
#include <string>
#include <vector>

#include "tests/support/engine_process.h"

namespace {

std::string flavour() {
  const char* f = std::getenv("VELMORA_FLAVOUR");
  return f ? f : "";
}

#define REQUIRE_FLAVOUR(...)                                                                  \
  do {                                                                                        \
    const std::vector<std::string> wanted = {__VA_ARGS__};                                    \
    if (std::find(wanted.begin(), wanted.end(), flavour()) == wanted.end())                   \
      GTEST_SKIP() << "for the Android programs (VELMORA_FLAVOUR and VELMORA_PROGRAM unset)"; \
  } while (0)

std::vector<std::string> option_lines(const std::vector<std::string>& lines) {
  std::vector<std::string> out;
  for (const std::string& l : lines)
    if (l.rfind("option name ", 0) == 0) out.push_back(l);
  return out;
}

// No bitbase options: fifteen options, and the three names are unknown.
TEST(AndroidFlavour, UciHasNoBitbaseOptions) {
  REQUIRE_FLAVOUR("android-x86_64", "android-arm64");
  engine_process e({"hash", "8"}, make_temp_dir());
  std::vector<std::string> seen;
  ASSERT_TRUE(uci_start(e, &seen));
  const std::vector<std::string> options = option_lines(seen);
  EXPECT_EQ(options.size(), 15u);
  for (const std::string& o : options) EXPECT_EQ(o.find("EGBB"), std::string::npos) << o;
  e.send("setoption name EGBB Path value /no/such/dir/");
  e.send("setoption name EGBB Cache Size value 8");
  std::vector<std::string> answer;
  ASSERT_TRUE(uci_sync(e, &answer));
  for (const std::string& l : answer) EXPECT_EQ(l.find("Bitbases"), std::string::npos) << l;
}

// The x86-64 flavour prints the keys of "hash" as decimal numbers.
TEST(AndroidFlavour, HashKeysAreDecimalOnX86_64) {
  REQUIRE_FLAVOUR("android-x86_64");
  engine_process e({"hash", "8"}, make_temp_dir());
  e.write("console\nhash\nquit\n");
  e.close_input();
  int keys = 0;
  const std::regex decimal("hash (book    |polyglot|native  |pawn    ) = [0-9]{16,20}");
  for (const std::string& l : e.read_all()) {
    const size_t at = l.find("hash ");
    if (at == std::string::npos || l.find(" = ", at) == std::string::npos) continue;
    ++keys;
    EXPECT_TRUE(std::regex_match(l.substr(at), decimal)) << l;
  }
  EXPECT_EQ(keys, 4);
  EXPECT_EQ(e.wait_exit(), 0);
}

// The aarch64 defaults show in the option lines.
TEST(AndroidFlavour, Arm64DefaultsAndPaths) {
  REQUIRE_FLAVOUR("android-arm64");
  engine_process e({}, make_temp_dir());
  std::vector<std::string> seen;
  ASSERT_TRUE(uci_start(e, &seen));
  const std::vector<std::string> options = option_lines(seen);
  EXPECT_NE(std::find(options.begin(), options.end(), "option name Hash type spin default 64 min 8 max 1024"),
            options.end());
  EXPECT_NE(std::find(options.begin(), options.end(),
                      "option name Book File type string default /sdcard/Download/velmora/velmora.bin"),
            options.end());
}

// Without a reader thread: "quit" between searches says "info Bye"; during
// a search the search's own input test answers "isready", ends the search
// on "stop", and ends the process on "quit" without a word.
TEST(AndroidFlavour, Arm64LoopAndSearchReadTheirOwnInput) {
  REQUIRE_FLAVOUR("android-arm64");
  {
    engine_process e({"hash", "8"}, make_temp_dir());
    ASSERT_TRUE(uci_start(e));
    ASSERT_TRUE(uci_sync(e));
    e.send("position startpos");
    e.send("go infinite");
    e.send("isready");
    std::vector<std::string> seen;
    ASSERT_TRUE(e.read_until("readyok", nullptr, &seen));
    e.send("stop");
    std::string best;
    ASSERT_TRUE(e.read_until("bestmove", &best));
    e.send("quit");
    std::vector<std::string> rest = e.read_all();
    EXPECT_EQ(rest, std::vector<std::string>({"info Bye"}));
    EXPECT_EQ(e.wait_exit(), 0);
  }
  {
    engine_process e({"hash", "8"}, make_temp_dir());
    ASSERT_TRUE(uci_start(e));
    ASSERT_TRUE(uci_sync(e));
    e.send("position startpos");
    e.send("go infinite");
    ASSERT_TRUE(e.read_until("info depth 2"));
    e.send("quit");
    for (const std::string& l : e.read_all()) {
      EXPECT_EQ(l.find("Bye"), std::string::npos) << l;
      EXPECT_EQ(l.rfind("bestmove", 0), std::string::npos) << l;
    }
    EXPECT_EQ(e.wait_exit(), 0);
  }
}

}  // namespace
