// Thinking lines of the three dialects: score conversions at the mate
// boundaries, the layout of each line, the rate, the principal variation and
// its cut, the fail marks, and when a line is printed at all.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "board/movegen.h"
#include "runtime/settings.h"
#include "platform/platform.h"
#include "search/driver.h"
#include "search/ordering.h"
#include "search/thinking.h"

namespace {

// Engine square (a8 = 0) from a name such as "e2".
int square_of(const char* name) { return (8 - (name[1] - '0')) * 8 + (name[0] - 'a'); }

// A four-character move has its terminating null at text[4], so promotion comes out as 0 and no
// flag is set. "a2b1n" gives from 48, to 57, promotion 1. The text carries no capture mark, so the
// word never gets a capture flag.
packed_move move_of(const char* text) {
  const int promotion = text[4] == 'n' ? 1 : text[4] == 'b' ? 2 : text[4] == 'r' ? 3 : text[4] == 'q' ? 4 : 0;
  return make_move_word(square_of(text), square_of(text + 2), promotion, promotion ? (int)move_promotion : 0);
}

// Writes row 0 of the shared table and sets its length. Entries past the new length keep their old
// contents, so a test that raises pv_length[0] by hand must fill the added entries itself.
void set_pv(std::initializer_list<const char*> moves) {
  pv_length[0] = 0;
  for (const char* m : moves) pv_table[0][pv_length[0]++] = move_of(m);
}

// The formatter takes much of its input from globals, so each test starts from the same set of
// them. Protocol mode, thinking output and time budget are put back afterwards, while search mode
// and the length of the variation are set to 0. seldepth, node_count and the fail counters keep
// the last test's values.
class ThinkingTest : public testing::Test {
 protected:
  void SetUp() override {
    saved_protocol_ = protocol_mode;
    saved_post_ = post_thinking;
    saved_budget_ = time_budget_ms;
    // The tests use 2 for UCI, 1 for xboard and 0 for the console; a test of another dialect
    // changes this before it calls line().
    protocol_mode = 2;
    post_thinking = 0;
    search_mode = 1;
    seldepth = 12;
    node_count = 567890;
    fail_low_count = fail_high_count = 0;
    set_pv({"e2e4", "e7e5", "g1f3"});
  }
  void TearDown() override {
    protocol_mode = saved_protocol_;
    post_thinking = saved_post_;
    time_budget_ms = saved_budget_;
    search_mode = 0;
    pv_length[0] = 0;
  }

  // Also checks on each call that the returned count is the length without the terminator. The
  // buffer is far larger than the longest line tested here, so a cut seen through this helper
  // comes from the formatter's own limit.
  static std::string line(int depth, int score, int bound, uint32_t elapsed_ms) {
    char text[4096];
    const int n = format_search_line(text, sizeof text, depth, score, bound, elapsed_ms);
    EXPECT_EQ((size_t)n, strlen(text));
    return text;
  }

 private:
  int saved_protocol_ = 0, saved_budget_ = 0;
  uint8_t saved_post_ = 0;
};

TEST(ThinkingScores, UciScorePart) {
  struct score_case {
    int score;
    const char* text;
  };
  // Up to 9000 either way the score is scaled by 3/5 and truncated toward zero: 2 gives 6/5 = 1,
  // and -1 gives 0. Near 10000 the distance in plies becomes moves, rounded differently by sign:
  // 9998 is 2 plies, 2/2 + 1 = mate 2, while -9998 is (2 + 1)/2 = mate -1. 9900 still counts as
  // 100 plies from 10000, hence mate 51.
  const score_case cases[] = {
      {0, "cp 0"},        {1, "cp 0"},        {2, "cp 1"},         {-1, "cp 0"},        {-2, "cp -1"},
      {150, "cp 90"},     {-150, "cp -90"},   {9000, "cp 5400"},   {-9000, "cp -5400"}, {9901, "mate 50"},
      {9997, "mate 2"},   {9998, "mate 2"},   {9999, "mate 1"},    {10000, "mate 1"},   {-9998, "mate -1"},
      {-9999, "mate -1"}, {-10000, "mate 0"}, {-9901, "mate -50"}, {9900, "mate 51"},   {-9900, "mate -50"},
  };
  for (const score_case& c : cases) {
    char text[32];
    format_uci_score(text, sizeof text, c.score);
    EXPECT_STREQ(text, c.text) << c.score;
  }
}

TEST(ThinkingScores, XboardShownScore) {
  struct score_case {
    int score;
    int pondering;
    int shown;
  };
  // Uses the same 3/5 scale up to and including 9000, but scores from 9900 upward pass through
  // unscaled. Pondering negates the result after conversion, so -9000 becomes -5400 and is shown
  // as 5400.
  const score_case cases[] = {
      {150, 0, 90},    {150, 1, -90},    {-1, 0, 0},      {-2, 0, -1},         {9000, 0, 5400},  {-9000, 0, -5400},
      {9999, 0, 9999}, {9999, 1, -9999}, {9900, 0, 9900}, {-10000, 0, -10000}, {-9000, 1, 5400}, {9901, 0, 9901},
  };
  for (const score_case& c : cases)
    EXPECT_EQ(xboard_shown_score(c.score, c.pondering), c.shown) << c.score << " pondering " << c.pondering;
}

// A bitbase result reaches the root as 9900 less the plies to mate from
// it: UCI shows the moves to mate of that distance, xboard the score of a
// mate at that distance (10000 less the plies).
TEST(ThinkingScores, BitbaseResultsShowTheirDistance) {
  struct score_case {
    int score;
    const char* uci;
    int xboard;
  };
  // 9883 is 9900 - 17, so 17 plies: UCI shows 17/2 + 1 = 9 moves and xboard 10000 - 17 = 9983.
  // 9001 is the lowest winning score read this way, 899 plies; one point less is an ordinary
  // score.
  const score_case cases[] = {
      {9883, "mate 9", 9983},    {-9882, "mate -9", -9982}, {9899, "mate 1", 9999},
      {-9898, "mate -1", -9998}, {9001, "mate 450", 9101},  {-9001, "mate -450", -9101},
  };
  for (const score_case& c : cases) {
    char text[32];
    format_uci_score(text, sizeof text, c.score);
    EXPECT_STREQ(text, c.uci) << c.score;
    EXPECT_EQ(xboard_shown_score(c.score, 0), c.xboard) << c.score;
    EXPECT_EQ(xboard_shown_score(c.score, 1), -c.xboard) << c.score;
  }
}

TEST_F(ThinkingTest, UciLine) {
  EXPECT_EQ(line(7, 150, 0, 1234),
            "info depth 7 seldepth 12 time 1234 nodes 567890 nps 460202 score cp 90 pv e2e4 e7e5 g1f3\n");
  // The bound argument is -1 for a fail low and 1 for a fail high; its word stands between the
  // score and the moves.
  EXPECT_EQ(line(7, 150, -1, 1234),
            "info depth 7 seldepth 12 time 1234 nodes 567890 nps 460202 score cp 90 upperbound pv e2e4 e7e5 g1f3\n");
  EXPECT_EQ(line(7, 9999, 1, 1234),
            "info depth 7 seldepth 12 time 1234 nodes 567890 nps 460202 score mate 1 lowerbound pv e2e4 e7e5 g1f3\n");
  set_pv({"e7e8q", "a2b1n"});
  EXPECT_EQ(line(1, -9998, 0, 100),
            "info depth 1 seldepth 12 time 100 nodes 567890 nps 5678900 score mate -1 pv e7e8q a2b1n\n");
}

TEST_F(ThinkingTest, UciRateNeedsSeventeenMilliseconds) {
  // The threshold is sharp: 16 ms prints 0, while 17 ms prints 567890 * 1000 / 17 = 33405294. It
  // also keeps an elapsed time of 0 from being a divisor.
  EXPECT_NE(line(3, 0, 0, 16).find(" time 16 nodes 567890 nps 0 "), std::string::npos);
  EXPECT_NE(line(3, 0, 0, 17).find(" time 17 nodes 567890 nps 33405294 "), std::string::npos);
  EXPECT_NE(line(3, 0, 0, 0).find(" nps 0 "), std::string::npos);
  // The rate is formed in 64 bits and printed as a 32-bit number.
  node_count = 5000000000ULL;
  // 5000000000 nodes in one second exceed 32 bits, so the rate shown is 5000000000 - 4294967296 =
  // 705032704. The node count itself is printed in full.
  EXPECT_NE(line(3, 0, 0, 1000).find(" nodes 5000000000 nps 705032704 "), std::string::npos);
}

TEST_F(ThinkingTest, PrincipalVariationStopsAtAnEmptyMove) {
  set_pv({"e2e4", "e7e5", "g1f3"});
  // The move is given a capture flag, so the stop has to follow from the squares. g1f3 behind it
  // is dropped too, although the length still says 3.
  pv_table[0][1] = make_move_word(0, 0, 0, move_capture);  // from and to both a8
  pv_length[0] = 3;
  EXPECT_EQ(line(2, 0, 0, 5), "info depth 2 seldepth 12 time 5 nodes 567890 nps 0 score cp 0 pv e2e4\n");
  // a8 to b8 is a move, even though its from-square is 0.
  pv_table[0][1] = make_move_word(0, 1, 0, 0);
  EXPECT_EQ(line(2, 0, 0, 5), "info depth 2 seldepth 12 time 5 nodes 567890 nps 0 score cp 0 pv e2e4 a8b8 g1f3\n");
  pv_length[0] = 0;
  // With no moves the word "pv" remains, without a space after it.
  EXPECT_EQ(line(2, 0, 0, 5), "info depth 2 seldepth 12 time 5 nodes 567890 nps 0 score cp 0 pv\n");
}

// 64 moves of 5 characters each, and one promotion.
void set_long_pv() {
  pv_length[0] = 64;
  // Squares 48 to 55 are the second rank and 40 to 47 the third, so the moves run a2a3 to h2h3 and
  // repeat. The moves need not be legal, since only their text matters.
  for (int i = 0; i < 64; ++i) pv_table[0][i] = make_move_word(48 + i % 8, 40 + i % 8, 0, 0);
  pv_table[0][63] = make_move_word(8, 0, 4, move_promotion);
}

// Must be kept in step with set_long_pv. Each plain move takes 5 characters with its leading space
// and the promotion 6, which makes 63 * 5 + 6 = 321.
std::string long_pv_text() {
  std::string text;
  for (int i = 0; i < 63; ++i) text += std::string(" ") + (char)('a' + i % 8) + "2" + (char)('a' + i % 8) + "3";
  return text + " a7a8q";
}

TEST_F(ThinkingTest, LongPrincipalVariationFitsTheUciLine) {
  set_long_pv();
  EXPECT_EQ(line(20, 40, 0, 2000),
            "info depth 20 seldepth 12 time 2000 nodes 567890 nps 283945 score cp 24 pv" + long_pv_text() + "\n");
}

TEST_F(ThinkingTest, XboardLine) {
  protocol_mode = 1;
  EXPECT_EQ(line(7, 150, 0, 1234), "7 90 123 567890 e2e4 e7e5 g1f3\n");
  // Time is in hundredths of a second, truncated: 1239 ms gives 123, and 9 ms gives 0. The fail
  // mark follows the last move.
  EXPECT_EQ(line(7, 150, -1, 1239), "7 90 123 567890 e2e4 e7e5 g1f3 -\n");
  EXPECT_EQ(line(7, 150, 1, 9), "7 90 0 567890 e2e4 e7e5 g1f3 +\n");
  EXPECT_EQ(line(9, 9901, 0, 50), "9 9901 5 567890 e2e4 e7e5 g1f3\n");
  EXPECT_EQ(line(9, 9883, 0, 50), "9 9983 5 567890 e2e4 e7e5 g1f3\n");
  EXPECT_EQ(line(9, 9000, 0, 50), "9 5400 5 567890 e2e4 e7e5 g1f3\n");
  search_mode = 2;  // pondering
  EXPECT_EQ(line(7, 150, 0, 1234), "7 -90 123 567890 e2e4 e7e5 g1f3\n");
}

// The xboard line holds at most 255 characters; the rest is cut off,
// mid-move or mid-mark.
TEST_F(ThinkingTest, XboardLineIsCutAt255Characters) {
  protocol_mode = 1;
  set_long_pv();
  // The head is 16 characters, so the full text has 16 + 321 = 337. The line end is added after
  // the cut and is not part of the 255.
  const std::string full = "20 24 200 567890" + long_pv_text();
  ASSERT_GT(full.size(), 255u);
  EXPECT_EQ(line(20, 40, 0, 2000), full.substr(0, 255) + "\n");
  EXPECT_EQ(line(20, 40, 1, 2000), full.substr(0, 255) + "\n");

  // Contents of 254, 255 and 256 characters with the fail mark last: the
  // last one loses the mark's "-".
  pv_length[0] = 48;
  size_t length = 254;
  for (uint64_t nodes : {12ull, 123ull, 1234ull}) {
    node_count = nodes;
    // The head without nodes is 10 characters, 48 moves take 240 and the mark 2. Two to four
    // digits of nodes therefore give 254, 255 and 256.
    const std::string content = "20 24 200 " + std::to_string(nodes) + long_pv_text().substr(0, 48 * 5) + " -";
    ASSERT_EQ(content.size(), length++);
    EXPECT_EQ(line(20, 40, -1, 2000), content.substr(0, 255) + "\n") << content.size();
  }
}

TEST_F(ThinkingTest, ConsoleLine) {
  protocol_mode = 0;
  const std::string exact = line(7, 150, 0, 1234);
  // The console shows the raw score, 150 and not 90, and leaves out the time. The column after the
  // depth is blank for an exact score and holds "-" or "+" for a bound.
  EXPECT_EQ(exact, "  7     567890    150  e2e4 e7e5 g1f3\n");
  // The moves stand under the "pv" of the column header.
  EXPECT_EQ(std::string("ply      nodes  score  pv").find("pv"), exact.find("e2e4"));
  EXPECT_EQ(line(12, -9998, -1, 0), " 12-    567890  -9998  e2e4 e7e5 g1f3\n");
  EXPECT_EQ(line(12, 33, 1, 0), " 12+    567890     33  e2e4 e7e5 g1f3\n");
}

TEST_F(ThinkingTest, ConsoleFailMarks) {
  protocol_mode = 0;
  struct mark_case {
    int fail_low, fail_high;
    const char* mark;
  };
  // One fail shows nothing, two give a single mark and three or more a double one. Fail lows win
  // when both counts reach two, as in {2, 2}; a single fail low does not hide the fail highs, as
  // in {1, 2}.
  const mark_case cases[] = {
      {0, 0, ""},   {1, 0, ""},    {2, 0, " ?"}, {3, 0, " ??"}, {7, 0, " ??"}, {0, 1, ""},
      {0, 2, " !"}, {0, 3, " !!"}, {2, 2, " ?"}, {3, 3, " ??"}, {1, 2, " !"},  {1, 5, " !!"},
  };
  for (const mark_case& c : cases) {
    fail_low_count = c.fail_low;
    fail_high_count = c.fail_high;
    EXPECT_EQ(line(4, 10, 0, 0), std::string("  4     567890     10  e2e4 e7e5 g1f3") + c.mark + "\n")
        << c.fail_low << " low, " << c.fail_high << " high";
  }
}

// A buffer too small for the line still ends in a line end within it.
TEST_F(ThinkingTest, SmallBufferIsNeverOverrun) {
  for (int mode = 0; mode < 3; ++mode) {
    protocol_mode = mode;
    // The array is longer than the largest size passed, so the '#' bytes behind it reveal a write
    // past the limit.
    for (size_t size = 1; size < 80; ++size) {
      char text[96];
      memset(text, '#', sizeof text);
      const int n = format_search_line(text, size, 7, 150, -1, 1234);
      ASSERT_LT((size_t)n, size) << "mode " << mode << " size " << size;
      EXPECT_EQ(text[n], '\0');
      // With size 1 there is room for the terminator alone, so n is 0 and no line end can be
      // expected.
      if (n > 0) {
        EXPECT_EQ(text[n - 1], '\n');
      }
      for (size_t i = size; i < sizeof text; ++i) ASSERT_EQ(text[i], '#') << "mode " << mode << " size " << size;
    }
  }
}

// When a line is printed: always in UCI, elsewhere only with thinking output
// on, and never for a budget under 20 ms.
TEST_F(ThinkingTest, PrintedOnlyWhenThinkingIsShown) {
  struct print_case {
    int protocol;
    uint8_t post;
    int budget;
    bool printed;
  };
  // The budgets 19 and 20 stand on both sides of the limit in each dialect. A budget of 1000 with
  // thinking output off shows that a long budget does not replace the setting.
  const print_case cases[] = {
      {2, 0, 20, true},  {2, 0, 19, false},   {2, 1, 19, false}, {1, 0, 1000, false}, {1, 1, 20, true},
      {1, 1, 19, false}, {0, 0, 1000, false}, {0, 1, 20, true},  {0, 1, 19, false},
  };
  for (const print_case& c : cases) {
    protocol_mode = c.protocol;
    post_thinking = c.post;
    time_budget_ms = c.budget;
    search_start_ms = (uint32_t)now_ms();
    testing::internal::CaptureStdout();
    print_search_line(5, 150, 0);
    const std::string out = testing::internal::GetCapturedStdout();
    SCOPED_TRACE(testing::Message() << "protocol " << c.protocol << " post " << (int)c.post << " budget " << c.budget);
    if (!c.printed) {
      EXPECT_EQ(out, "");
      // The checks below call out.back(), which needs a non-empty string.
      continue;
    }
    ASSERT_FALSE(out.empty());
    EXPECT_EQ(out.back(), '\n');
    // The first line end is also the last character, so exactly one line was printed.
    EXPECT_EQ(out.find('\n'), out.size() - 1);
    // The UCI and xboard prefixes stop before the time, which depends on the clock. The console
    // line has no time, so its prefix can reach into the moves.
    const char* prefix = c.protocol == 2   ? "info depth 5 seldepth 12 time "
                         : c.protocol == 1 ? "5 90 "
                                           : "  5     567890    150  e2e4";
    EXPECT_EQ(out.rfind(prefix, 0), 0u) << out;
    EXPECT_NE(out.find("e2e4 e7e5 g1f3"), std::string::npos) << out;
  }
}

}  // namespace
