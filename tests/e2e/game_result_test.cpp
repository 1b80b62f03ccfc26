// Announcements of finished games, after the user's and the engine's moves
// in the console and after "usermove", the engine's move and "result" in
// the xboard dialect.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/e2e/console_session.h"
#include "tests/e2e/xboard_session.h"

namespace {

// One table of short games drives both dialects: the console test and the xboard test set up each
// position, play its moves and expect the announcement after the last move only. The other tests
// cover what the table can't: a longer run of repetitions, games ended by the engine's own move, a
// position without legal moves, and "result". An entry needs at least one move, since the xboard
// test calls moves.back().
struct result_case {
  const char* name;
  const char* fen;
  std::vector<std::string> moves;  // the last one ends the game
  const char* announcement;        // "" for none
};

// The entries sit on both sides of each limit. The FEN's half-move count reaches 100 from 99 and
// is announced, but stops at 99 from 98; taking the pawn on h2 sets it back to 0. In the fourth
// entry the last capture leaves two bare kings, which is not announced. In the last entry 92 + 8
// moves bring the count to 100 on the same move as the third occurrence.
const result_case result_cases[] = {
    {"white mates", "k7/8/1K6/8/8/8/8/7R w - - 0 1", {"h1h8"}, "1-0 {White mates}"},
    {"black mates", "K7/8/1k6/8/8/8/8/7r b - - 0 1", {"h1h8"}, "0-1 {Black mates}"},
    {"mate by a capture", "k6r/8/1K6/8/8/8/8/7R w - - 50 1", {"h1h8"}, "1-0 {White mates}"},
    {"checks and a capture, no end", "k7/8/1K6/8/8/8/8/r6R w - - 60 1", {"h1a1", "a8b8", "a1a8", "b8a8"}, ""},
    {"stalemate", "7k/5K2/8/6Q1/8/8/8/8 w - - 0 1", {"g5g6"}, "1/2-1/2 {Stalemate}"},
    {"fifty moves", "4k3/8/8/8/8/8/8/4K2R w - - 99 80", {"h1h2"}, "1/2-1/2 {Draw by fifty move rule}"},
    {"one short of fifty", "4k3/8/8/8/8/8/8/4K2R w - - 98 80", {"h1h2"}, ""},
    {"capture resets the count", "4k3/8/8/8/8/8/7p/4K2R w - - 99 80", {"h1h2"}, ""},
    {"third occurrence",
     "4k3/8/8/8/8/8/8/4K2R w - - 0 1",
     {"h1h2", "e8d8", "h2h1", "d8e8", "h1h2", "e8d8", "h2h1", "d8e8"},
     "1/2-1/2 {Draw by repetition}"},
    // Past the fifty-move mark a third occurrence is announced as the
    // repetition only.
    {"repetition beats fifty",
     "4k3/8/8/8/8/8/8/4K2R w - - 92 80",
     {"h1h2", "e8d8", "h2h1", "d8e8", "h1h2", "e8d8", "h2h1", "d8e8"},
     "1/2-1/2 {Draw by repetition}"},
};

// Matches only the result and the opening brace, so an early announcement is caught whatever its
// reason.
bool is_announcement(const std::string& line) {
  return line.rfind("1-0 {", 0) == 0 || line.rfind("0-1 {", 0) == 0 || line.rfind("1/2-1/2 {", 0) == 0;
}

TEST(GameResult, ConsoleAnnouncesAfterTheUsersMove) {
  for (const auto& c : result_cases) {
    // "sb" takes reply 0, so move number i, counted from 1, is answered in replies[i].
    std::vector<std::string> commands = {std::string("sb ") + c.fen};
    for (const auto& m : c.moves) commands.push_back(m);
    const console_transcript t = run_console(commands);
    ASSERT_GE(t.replies.size(), c.moves.size() + 1) << c.name;
    // Nothing before the last move (every earlier move is reply 1..n-1).
    for (size_t i = 1; i < c.moves.size(); ++i)
      for (const auto& line : t.replies[i]) EXPECT_FALSE(is_announcement(line)) << c.name << ": " << line;
    const auto& last = t.replies[c.moves.size()];
    // Without an announcement the whole reply must be empty, which also rules out an error message
    // for the move.
    if (*c.announcement) EXPECT_EQ(last, std::vector<std::string>({c.announcement})) << c.name;
    else EXPECT_TRUE(last.empty()) << c.name;
  }
}

// Positions 1, 2, 3 (after the rook's first move) return; the fourth
// occurrence of the start has three earlier ones and is not announced.
TEST(GameResult, ConsoleAnnouncesEachThirdOccurrenceButNotTheFourth) {
  // The FEN gives no castling right, as a lost right would keep the start position from recurring.
  // It stands before move 1 and after moves 4, 8 and 12, so move 8 makes its third occurrence and
  // move 12 its fourth. The position after move 9 also stood after moves 1 and 5.
  std::vector<std::string> commands = {"sb 4k3/8/8/8/8/8/8/4K2R w - - 0 1"};
  const char* cycle[4] = {"h1h2", "e8d8", "h2h1", "d8e8"};
  for (int i = 0; i < 12; ++i) commands.push_back(cycle[i % 4]);
  const console_transcript t = run_console(commands);
  ASSERT_GE(t.replies.size(), 13u);
  for (int move = 1; move <= 12; ++move) {
    const bool third = move >= 8 && move <= 11;
    if (third)
      EXPECT_EQ(t.replies[move], std::vector<std::string>({"1/2-1/2 {Draw by repetition}"})) << "move " << move;
    else EXPECT_TRUE(t.replies[move].empty()) << "move " << move;
  }
}

TEST(GameResult, ConsoleAnnouncesAfterTheEnginesMove) {
  const console_transcript t = run_console({"sb k7/8/1K6/8/8/8/8/7R w - - 0 1", "sd 4", "on"});
  ASSERT_GE(t.replies.size(), 3u);
  EXPECT_EQ(computer_move(t.replies[2]), "h1h8");
  ASSERT_GE(t.replies[2].size(), 3u);
  EXPECT_EQ(t.replies[2].back(), "1-0 {White mates}");
}

TEST(GameResult, ConsoleEngineWithoutMovesSaysSoAndStops) {
  // Black is stalemated here; the "fen" that follows shows that the console still takes commands
  // and the position is unchanged.
  const console_transcript t = run_console({"sb 7k/5K2/6Q1/8/8/8/8/8 b - - 0 1", "on", "fen"});
  ASSERT_GE(t.replies.size(), 3u);
  EXPECT_TRUE(reply_has(t.replies[1], "(no legal moves)"));
  EXPECT_EQ(t.replies[2], std::vector<std::string>({"7k/5K2/6Q1/8/8/8/8/8 b - - 0 1"}));
}

TEST(GameResult, XboardAnnouncesAfterUsermove) {
  for (const auto& c : result_cases) {
    xboard_session x;
    // In force mode the engine answers no move, so the test plays both sides.
    x.send("force");
    x.send(std::string("setboard ") + c.fen);
    for (size_t i = 0; i + 1 < c.moves.size(); ++i) x.send("usermove " + c.moves[i]);
    // Collecting the earlier output here leaves only the last move's answer for the second sync.
    const auto before = x.sync();
    for (const auto& line : before) EXPECT_FALSE(is_announcement(line)) << c.name << ": " << line;
    x.send("usermove " + c.moves.back());
    const auto after = x.sync();
    if (*c.announcement) EXPECT_EQ(after, std::vector<std::string>({c.announcement})) << c.name;
    else EXPECT_TRUE(after.empty()) << c.name;
  }
}

TEST(GameResult, XboardResultAnnouncesAFinalPositionAndStopsTheEngine) {
  xboard_session x;
  x.send("setboard k6R/8/1K6/8/8/8/8/8 b - - 0 1");
  x.send("result 1-0 {White mates}");
  EXPECT_EQ(x.sync(), std::vector<std::string>({"1-0 {White mates}"}));
  // In a position that is not final "result" says nothing, and the engine
  // plays no side afterwards.
  x.send("new");
  x.send("sd 1");
  // After "new" the engine would play Black and answer e2e4; the empty output below therefore
  // checks both the silence of "result" and that the engine has stopped.
  x.send("result *");
  x.send("usermove e2e4");
  EXPECT_EQ(x.sync(), std::vector<std::string>());
  x.send("quit");
  EXPECT_EQ(x.wait_exit(), 0);
}

TEST(GameResult, XboardAnnouncesAfterTheEnginesMove) {
  xboard_session x;
  x.send("setboard k7/8/1K6/8/8/8/8/7R w - - 0 1");
  x.send("sd 4");
  x.send("go");
  std::vector<std::string> seen;
  // Reading up to the move line first takes any search output with it, so the sync below must
  // return the announcement alone, printed after the move.
  ASSERT_TRUE(x.read_until("move ", &seen));
  EXPECT_EQ(seen.back(), "move h1h8");
  const auto after = x.sync();
  EXPECT_EQ(after, std::vector<std::string>({"1-0 {White mates}"}));
}

}  // namespace
