// Over-long xboard lines, between searches and during a think: a line
// holds 255 characters, the rest of a longer one is dropped, and values
// taken from a line stay within their own buffers.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/e2e/xboard_session.h"

namespace {

TEST(XboardLongLines, AWordIsCutAt255CharactersAndTheRestDropped) {
  xboard_session x;
  x.send(std::string(255, 'a'));
  x.send(std::string(256, 'b') + " ping 7");
  x.send("ping 8" + std::string(3000, ' ') + "ping 9");
  EXPECT_EQ(x.sync(), std::vector<std::string>({"Error (unknown command): " + std::string(255, 'a'),
                                                "Error (unknown command): " + std::string(255, 'b'), "pong 8"}));
}

TEST(XboardLongLines, UsermoveTakesAtMostFiveCharacters) {
  xboard_session x;
  x.send("new");
  x.send("force");
  x.send("usermove e2e4" + std::string(500, 'q'));
  x.send("usermove " + std::string(400, '-') + "e7e5");  // the text starts past the cut
  x.send("usermove e7e5");
  x.send("usermove g1f3");  // white to move: e2e4 and e7e5 were made
  EXPECT_EQ(x.sync(), std::vector<std::string>({"Illegal move: "}));
}

TEST(XboardLongLines, SetboardWithATrailOfBlanks) {
  xboard_session x;
  x.send("setboard 4k3/8/8/8/8/8/8/4K3 b - - 0 1" + std::string(600, ' ') + "x");
  x.send("usermove e8d8");
  EXPECT_EQ(x.sync(), std::vector<std::string>());
}

TEST(XboardLongLines, PathsAreCutTo63Characters) {
  xboard_session x;
  const std::string book(200, 'k');
  const std::string egbb(200, 'e');
  const std::string egt(100, 't');
  x.send("option Book_File=" + book);
  x.send("option EGBB_Path=" + egbb);
  const auto replies = x.sync();
  // The book is off: its path is only kept.
  EXPECT_EQ(replies, std::vector<std::string>({"# Bitbases not loaded!"}));
  x.send("protover 2");
  auto features = x.sync();
  ASSERT_EQ(features.size(), 10u);
  EXPECT_EQ(features[4], "feature option=\"Book_File -file " + std::string(63, 'k') + "\"");
  EXPECT_EQ(features[5], "feature option=\"EGBB_Path -file " + std::string(63, 'e') + "\"");
  x.send("egtpath scorpio " + egt);
  EXPECT_EQ(x.sync(), std::vector<std::string>({"# Bitbases not loaded!"}));
  x.send("protover 2");
  features = x.sync();
  ASSERT_EQ(features.size(), 10u);
  EXPECT_EQ(features[5], "feature option=\"EGBB_Path -file " + std::string(63, 't') + "\"");
}

TEST(XboardLongLines, DuringAThinkALongLineIsKeptCut) {
  xboard_session x;
  x.send("new");
  x.send("post");
  x.send("st 60");
  x.send("usermove e2e4");
  std::string line;
  bool thinking = false;
  while (!thinking && x.read_line(line)) {
    int depth = 0, score = 0, cs = 0;
    unsigned long long nodes = 0;
    thinking = std::sscanf(line.c_str(), "%d %d %d %llu", &depth, &score, &cs, &nodes) == 4;
  }
  ASSERT_TRUE(thinking);
  // Kept during the think and answered after the move; the cut-off rest
  // (a "ping 11" beyond the first 255 characters) is not a line of its own.
  x.write("ping 10 " + std::string(400, 'z') + " ping 11\n?\n");
  std::vector<std::string> seen;
  ASSERT_TRUE(x.read_until("pong 10", &seen));
  EXPECT_TRUE(has_prefix(seen, "move "));
  const auto after = x.sync();
  for (const auto& l : after) {
    EXPECT_NE(l, "pong 11");
    EXPECT_EQ(l.rfind("Error", 0), std::string::npos) << l;
  }
}

}  // namespace
