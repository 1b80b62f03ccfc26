// The xboard dialect of the real program: start-up, features and the
// commands of protocol version 2, driven over pipes.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "tests/e2e/xboard_session.h"

namespace {

// Runs the engine as a child process, sends it text commands and compares the lines it prints with
// the expected ones. sync() hands back the replies collected so far, so a silent command shows as
// an empty vector, while an engine move is awaited with read_until("move "), which also collects
// the lines before it. Settings and position carry over from command to command within a session,
// so the order of sends is part of each test; most tests begin with a fresh session. Several tests
// pick feature lines by index, so inserting or moving an entry in this list shifts those indexes
// too.
const std::vector<std::string> feature_lines = {
    "feature myname=\"Velmora\" ping=1 setboard=1 usermove=1 debug=1 sigint=0 sigterm=0 playother=1 colors=0 "
    "draw=0 reuse=0",
    "feature option=\"Hash_Size -spin 8 8 1024\"",
    "feature option=\"Use_NNUE -check 1\"",
    "feature option=\"OwnBook -check 0\"",
    "feature option=\"Book_File -file velmora.bin\"",
    "feature option=\"EGBB_Path -file ./egbb/\"",
    "feature option=\"Move_Overhead -spin 15 0 5000\"",
    "feature option=\"Clear_Hash -button\"",
    "feature egt=\"scorpio\"",
    "feature done=1",
};

TEST(XboardStartup, LinesInOrder) {
  xboard_session x;
  ASSERT_TRUE(x.ok());
  const auto& s = x.startup;
  // The fatal size check comes first because the fixed indexes below would read past the vector if
  // a line were missing.
  ASSERT_EQ(s.size(), 10u);
  EXPECT_EQ(s[0], "");
  // In the xboard protocol done=0 asks the interface to keep waiting; the matching done=1 is the
  // last line of the answer to "protover".
  EXPECT_EQ(s[1], "feature done=0");
  EXPECT_EQ(s[2], "Velmora 8.0 Winboard/Uci Chess Engine (Based in Ostrel).");
  EXPECT_FALSE(s[3].empty());  // the authorship line
  // The hash sizes come before the network is loaded.
  EXPECT_EQ(s[4], "# Table Hash Size 8 Mb.");
  // Only the main table's size follows from the "hash" setting in a way this test fixes, so this
  // size and the next are matched by pattern.
  EXPECT_TRUE(std::regex_match(s[5], std::regex("# Eval Hash Size [0-9]+ Mb\\."))) << s[5];
  EXPECT_TRUE(std::regex_match(s[6], std::regex("# Pawn Hash Size [0-9]+ Mb\\."))) << s[6];
  EXPECT_EQ(s[7].rfind("info debug ", 0), 0u) << s[7];
  EXPECT_EQ(s[8], "# No Opening Book.");
  EXPECT_EQ(s[9], "# Bitbases not loaded!");
}

// The book message takes the place of "# No Opening Book." at index 8, so the count stays at ten.
// The session has no book file to open, hence the "missing" form.
TEST(XboardStartup, OwnBookOpensTheBookInTheXboardForm) {
  xboard_session x({"hash", "8", "own_book"});
  ASSERT_EQ(x.startup.size(), 10u);
  EXPECT_EQ(x.startup[8], "# Opening book missing!");
}

// A new session for each form shows that the reply depends neither on the version number nor on an
// earlier "protover".
TEST(XboardProtover, TenFeatureLinesWithAnyVersionOrNone) {
  for (const char* line : {"protover 2", "protover", "protover 17 extra"}) {
    xboard_session x;
    x.send(line);
    EXPECT_EQ(x.sync(), feature_lines) << line;
  }
}

// A spin option lists its current value, then minimum and maximum: "hash 64" changes the first
// number of "64 8 1024" and leaves the range alone. "--hce" shows up as Use_NNUE 0.
TEST(XboardProtover, FeaturesShowTheSettings) {
  xboard_session x(
      {"hash", "64", "--hce", "own_book", "book_file", "b.bin", "egbb_path", "/eg/", "move_overhead", "40"});
  x.send("protover 2");
  const auto lines = x.sync();
  ASSERT_EQ(lines.size(), 10u);
  EXPECT_EQ(lines[1], "feature option=\"Hash_Size -spin 64 8 1024\"");
  EXPECT_EQ(lines[2], "feature option=\"Use_NNUE -check 0\"");
  EXPECT_EQ(lines[3], "feature option=\"OwnBook -check 1\"");
  EXPECT_EQ(lines[4], "feature option=\"Book_File -file b.bin\"");
  EXPECT_EQ(lines[5], "feature option=\"EGBB_Path -file /eg/\"");
  EXPECT_EQ(lines[6], "feature option=\"Move_Overhead -spin 40 0 5000\"");
}

TEST(XboardCommands, PingAnswersWithItsNumberAndWithoutOneIsAnError) {
  xboard_session x;
  x.send("ping 42");
  x.send("ping -7");
  x.send("ping");
  x.send("ping x");
  // The number is a token to echo, whatever its size.
  x.send("ping 99999999999");
  // This is minus 2 to the power 32, so a conversion to 32 bits would give 0. In the same way
  // "007" would come back as "7" if it were parsed and printed again.
  x.send("ping -4294967296");
  x.send("ping 007");
  EXPECT_EQ(x.sync(), std::vector<std::string>({"pong 42", "pong -7", "Error (ping needs a number): ping",
                                                "Error (ping needs a number): ping x", "pong 99999999999",
                                                "pong -4294967296", "pong 007"}));
}

TEST(XboardCommands, SilentCommandsAndUnknownWords) {
  xboard_session x;
  for (const char* line : {"xboard",
                           "accepted done",
                           "rejected sigint",
                           "draw",
                           "otim 100",
                           "random",
                           "?",
                           "bk",
                           "name Somebody",
                           "computer",
                           "ics -",
                           "rating 2000 1900",
                           "post",
                           "nopost",
                           "hard",
                           "easy",
                           "force",
                           "exit",
                           "",
                           "   "})
    x.send(line);
  // Read before the unknown words are sent, so that a reply to one of the silent commands cannot
  // be mixed up with the errors below.
  EXPECT_EQ(x.sync(), std::vector<std::string>());
  // The error names just the first word, so "bar" does not appear in it.
  x.send("foo bar");
  x.send("uci");
  x.send("Ping 1");
  // The leading blank alone makes this unknown: commands are matched from the first character of
  // the line, while the error text skips the blank and shows "usermove".
  x.send(" usermove e2e4");
  EXPECT_EQ(x.sync(), std::vector<std::string>({"Error (unknown command): foo", "Error (unknown command): uci",
                                                "Error (unknown command): Ping", "Error (unknown command): usermove"}));
}

TEST(XboardCommands, DotOutsideAnalysisAnswersAnEmptyStat) {
  xboard_session x;
  x.send(".");
  // The stat01 form is kept even with no search to report: five zero counters, then a1a1 in the
  // place of the move name.
  EXPECT_EQ(x.sync(), std::vector<std::string>({"stat01: 0 0 0 0 0 a1a1"}));
}

TEST(XboardCommands, NewGivesTheEngineBlackAndItAnswersWhitesMove) {
  xboard_session x;
  x.send("new");
  x.send("sd 2");
  EXPECT_EQ(x.sync(), std::vector<std::string>());  // white to move: the engine waits
  x.send("usermove e2e4");
  std::vector<std::string> seen;
  ASSERT_TRUE(x.read_until("move ", &seen));
  const std::string reply = engine_move_in(seen);
  // A move is a from-square and a to-square, so reply[1] is the rank it starts from. Before any
  // black move, black's men stand on ranks 7 and 8 only, which proves the engine moved black.
  ASSERT_EQ(reply.size(), 4u);
  EXPECT_TRUE(reply[1] == '7' || reply[1] == '8') << reply;
  EXPECT_EQ(seen.size(), 1u);  // "nopost" by default: no thinking lines
}

TEST(XboardCommands, ForceStopsTheEngineAndGoStartsIt) {
  xboard_session x;
  x.send("new");
  x.send("sd 1");
  x.send("force");
  x.send("usermove e2e4");
  x.send("usermove e7e5");
  x.send("usermove g1f3");
  // White's first move would have drawn an answer after "new"; the empty result shows that "force"
  // cancelled that for all three moves.
  EXPECT_EQ(x.sync(), std::vector<std::string>());
  x.send("go");  // black to move: the engine takes black
  std::vector<std::string> seen;
  ASSERT_TRUE(x.read_until("move ", &seen));
  const std::string reply = engine_move_in(seen);
  ASSERT_EQ(reply.size(), 4u);
  // Rank 5 is allowed here because black's own e-pawn already stands on e5.
  EXPECT_TRUE(reply[1] == '7' || reply[1] == '8' || reply[1] == '6' || reply[1] == '5') << reply;
  // It keeps black: after white's next move it answers again.
  EXPECT_EQ(x.sync(), std::vector<std::string>());
  // No single black reply in this position gives check or reaches c3, so this move is legal
  // whatever the engine played.
  x.send("usermove b1c3");
  seen.clear();
  ASSERT_TRUE(x.read_until("move ", &seen));
}

TEST(XboardCommands, PlayotherGivesTheEngineTheSideNotToMove) {
  xboard_session x;
  x.send("new");
  x.send("sd 1");
  x.send("force");
  x.send("usermove e2e4");
  x.send("playother");  // black to move: the engine takes white and waits
  EXPECT_EQ(x.sync(), std::vector<std::string>());
  x.send("usermove e7e5");
  std::vector<std::string> seen;
  ASSERT_TRUE(x.read_until("move ", &seen));
  const std::string reply = engine_move_in(seen);
  ASSERT_EQ(reply.size(), 4u);
  // White's pawn on e4 is blocked by e5 and has nothing to capture, so a white move must start
  // from rank 1 or 2.
  EXPECT_TRUE(reply[1] == '1' || reply[1] == '2') << reply;
}

TEST(XboardUsermove, ErrorRepliesLeaveThePositionUnchanged) {
  // One bad move: the position it is tried in, the full line sent, and the single reply expected.
  struct move_case {
    const char* fen;
    const char* line;
    const char* reply;
  };
  // The reply echoes the text collected, not the line sent: "e2-e4" stops at the dash and gives
  // "e2", and blanks alone give an empty move. Upper case is not folded. In the last row the
  // bishop on e2 shields the king on e1 from the rook on e8, so e2d3 is refused with the longer
  // message.
  const move_case cases[] = {
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "usermove z9z9", "Illegal move: z9z9"},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "usermove e2", "Illegal move: e2"},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "usermove e2e5", "Illegal move: e2e5"},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "usermove", "Illegal move: "},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "usermove   \t", "Illegal move: "},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "usermove E2E4", "Illegal move: E2E4"},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "usermove e2-e4", "Illegal move: e2"},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", "usermove e7e5", "Illegal move: e7e5"},
      {"4r1k1/8/8/8/8/8/4B3/4K3 w - - 0 1", "usermove e2d3", "Illegal move (King is in check): e2d3"},
  };
  for (const auto& c : cases) {
    xboard_session x;
    // "setboard" also leaves the engine playing neither side, so the legal move sent at the end
    // gets no answer and the last sync can expect nothing.
    x.send(std::string("setboard ") + c.fen);
    x.send(c.line);
    EXPECT_EQ(x.sync(), std::vector<std::string>({c.reply})) << c.line;
    // The position is unchanged: the side to move can still make its move.
    x.send(std::string(c.fen).find("4r1k1") == 0 ? "usermove e1d1" : "usermove e2e4");
    EXPECT_EQ(x.sync(), std::vector<std::string>()) << c.line;
  }
}

TEST(XboardUsermove, TextIsCollectedFromLettersAndDigits) {
  // Blanks and other signs before the move are skipped; the fifth letter
  // picks the promotion piece.
  xboard_session x;
  x.send("setboard k7/4P3/8/8/8/8/8/4K3 w - - 0 1");
  // The tab and the colon are skipped, "e7e8n" is collected, and "!" ends it.
  x.send("usermove \t:e7e8n!");
  x.send("usermove a8b8");
  // Only a knight gets from e8 to d6, so an accepted move proves the promotion piece.
  x.send("usermove e8d6");  // a knight move
  EXPECT_EQ(x.sync(), std::vector<std::string>());
  x.send("setboard k7/4P3/8/8/8/8/8/4K3 w - - 0 1");
  x.send("usermovee7e8");  // the command is its first eight characters
  // With no fifth letter the pawn became a queen, which checks along the eighth rank. The king
  // therefore steps to b7 here, not to b8 as above.
  x.send("usermove a8b7");
  x.send("usermove e8h5");  // a queen move
  EXPECT_EQ(x.sync(), std::vector<std::string>());
}

TEST(XboardCommands, UndoAndRemoveTakeBackButNeverPastTheSetUp) {
  xboard_session x;
  x.send("new");
  x.send("force");
  x.send("undo");  // nothing to take back
  x.send("usermove e2e4");
  x.send("usermove e7e5");
  x.send("undo");
  x.send("usermove c7c5");  // black to move again
  // Takes back two plies, c7c5 and e2e4. Had it taken one, black would be to move and d2d4 would
  // be reported as illegal.
  x.send("remove");
  x.send("usermove d2d4");  // white to move at the start
  x.send("usermove d7d5");
  x.send("remove");
  x.send("remove");         // only two plies were made: nothing
  x.send("usermove e7e5");  // white is still to move
  // The one error belongs to the last move. Any other line would mean that an earlier "undo" or
  // "remove" had left the wrong side to move.
  EXPECT_EQ(x.sync(), std::vector<std::string>({"Illegal move: e7e5"}));
  // A set-up at move 30 has history plies below it but nothing to undo.
  x.send("setboard 4k3/8/8/8/8/8/8/4K3 b - - 0 30");
  x.send("undo");
  x.send("remove");
  x.send("usermove e8d8");
  EXPECT_EQ(x.sync(), std::vector<std::string>());
}

TEST(XboardCommands, SetboardSetsThePositionAndFreesTheEngine) {
  xboard_session x;
  x.send("new");
  x.send("sd 1");
  // "new" had given the engine black. If "setboard" kept that, the engine would answer on its own
  // and the sync below would not be empty.
  x.send("setboard   4k3/8/8/8/8/8/8/R3K3 b Q - 0 1");  // black to move, the engine plays neither side
  x.send("usermove e8d7");
  x.send("usermove e1c1");  // castling long was set up
  EXPECT_EQ(x.sync(), std::vector<std::string>());
  x.send("setboard");
  x.send("setboard nonsense");
  const auto lines = x.sync();
  // Two bad set-ups produce one line between them: one is passed over in silence and the other
  // reported. The test does not fix which.
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].rfind("# Illegal position", 0), 0u) << lines[0];
  x.send("usermove d7e6");  // the position stayed (the castled rook gives check)
  EXPECT_EQ(x.sync(), std::vector<std::string>());
}

TEST(XboardCommands, EditReadsTheBoardFromTheFollowingLines) {
  xboard_session x;
  x.send("new");
  x.send("force");
  // From here until "." the lines describe pieces and are not commands. "#" empties the board, a
  // line may hold several pieces, and "c" switches colour. No side is named, and white, to move
  // before the edit, is to move after it.
  x.send("edit");
  x.send("#");
  x.send("Ke1");
  x.send("Pe7 Rh1");
  x.send("c");  // the pieces that follow are black
  x.send("Ka8");
  x.send(".");
  x.send("usermove e7e8r");
  x.send("usermove a8b7");
  // Needs the king on e1 and the rook on h1, both placed by the edit, since no line of the edit
  // grants a castling right.
  x.send("usermove e1g1");  // castling rights come from the board
  EXPECT_EQ(x.sync(), std::vector<std::string>());
}

TEST(XboardCommands, WhiteAndBlackSetTheSideAndTheEngine) {
  xboard_session x;
  x.send("new");
  x.send("force");
  x.send("sd 1");
  x.send("usermove e2e4");
  x.send("white");  // white to move, the engine plays black
  // The moves before were made by the other sides: they stay on the board.
  x.send("undo");
  // Legal only with the pawn still on e4, so it also proves that the "undo" before it took nothing
  // back.
  x.send("usermove e4e5");
  std::vector<std::string> seen;
  ASSERT_TRUE(x.read_until("move ", &seen));
  EXPECT_EQ(seen.size(), 1u) << seen[0];
  const std::string reply = engine_move_in(seen);
  ASSERT_EQ(reply.size(), 4u);
  EXPECT_TRUE(reply[1] == '7' || reply[1] == '8') << reply;
  x.send("force");
  x.send("black");  // black to move, the engine plays white
  EXPECT_EQ(x.sync(), std::vector<std::string>());
  // A black pawn move that the engine's reply cannot have taken or blocked.
  std::string black_move = "a7a6";
  // A candidate is dropped if the engine's reply names its from-square or to-square: after "b8a6"
  // the move a7a6 is blocked, so h7h6 is used. A reply names two squares and can spoil at most two
  // of the three candidates, so one is left.
  for (const char* candidate : {"a7a6", "h7h6", "b7b6"}) {
    const std::string c = candidate;
    if (reply.find(c.substr(0, 2)) == std::string::npos && reply.find(c.substr(2, 2)) == std::string::npos) {
      black_move = c;
      break;
    }
  }
  x.send("usermove " + black_move);
  seen.clear();
  ASSERT_TRUE(x.read_until("move ", &seen));
  const std::string white_reply = engine_move_in(seen);
  ASSERT_EQ(white_reply.size(), 4u);
  // White's most advanced man is the pawn on e5, so a white move starts from rank 5 or lower.
  EXPECT_TRUE(white_reply[1] <= '5') << white_reply;
}

TEST(XboardCommands, WhiteOrBlackNeverLeavesTheOtherSideInCheck) {
  xboard_session x;
  x.send("new");
  x.send("sd 1");
  // The rook on e2 checks the king on e8 along the open file, so handing the move to white would
  // leave a king to be captured.
  x.send("setboard 4k3/8/8/8/8/8/4R3/4K3 b - - 0 1");
  x.send("white");  // would let the rook take black's king
  x.send("usermove e2e8");
  // The second error follows from the first: the side was not switched, so a white move is out of
  // turn.
  EXPECT_EQ(x.sync(), std::vector<std::string>(
                          {"# Illegal position (the side not to move is in check): white", "Illegal move: e2e8"}));
  // Black is still to move: the engine, told to play, moves its king.
  x.send("go");
  std::vector<std::string> seen;
  ASSERT_TRUE(x.read_until("move ", &seen));
  const std::string reply = engine_move_in(seen);
  ASSERT_EQ(reply.size(), 4u);
  EXPECT_EQ(reply.substr(0, 2), "e8") << reply;
}

TEST(XboardCommands, PostShowsThinkingAndSdLimitsIt) {
  xboard_session x;
  x.send("new");
  x.send("post");
  x.send("sd 3");
  x.send("usermove e2e4");
  std::vector<std::string> seen;
  ASSERT_TRUE(x.read_until("move ", &seen));
  // At least one line for each of the three depths, plus the move itself.
  ASSERT_GE(seen.size(), 4u);
  int last_depth = 0;
  // Stops before the last element, which is the "move" line and not a thinking line. Several lines
  // may share a depth, so depths need only not fall.
  for (size_t i = 0; i + 1 < seen.size(); ++i) {
    int depth = 0, score = 0, centiseconds = 0;
    unsigned long long nodes = 0;
    ASSERT_EQ(std::sscanf(seen[i].c_str(), "%d %d %d %llu", &depth, &score, &centiseconds, &nodes), 4) << seen[i];
    EXPECT_GE(depth, last_depth);
    last_depth = depth;
  }
  // The driver may close with one more line numbered one past the limit.
  EXPECT_GE(last_depth, 3);
  EXPECT_LE(last_depth, 4);
  x.send("nopost");
  x.send("usermove d2d4");
  seen.clear();
  ASSERT_TRUE(x.read_until("move ", &seen));
  // Only the move line is left, so "nopost" took effect in the middle of the game.
  EXPECT_EQ(seen.size(), 1u);
}

TEST(XboardCommands, StAndSdNeedANumberAndSdIsCutTo128) {
  xboard_session x;
  // White mates at once with h1h8, which fixes the expected move and leaves very little to search,
  // so that a run to depth 128 is practical.
  x.send("setboard k7/8/1K6/8/8/8/8/7R w - - 0 1");
  x.send("post");
  x.send("sd 500");
  x.send("st");  // ignored: the depth limit of "sd" stays
  // Without a number this must leave the limit set by "sd 500", already cut to 128; the depths
  // checked below would differ if it reset the limit.
  x.send("sd");
  x.send("go");
  std::vector<std::string> seen;
  ASSERT_TRUE(x.read_until("move ", &seen));
  EXPECT_EQ(seen.back(), "move h1h8");
  int deepest = 0;
  for (const auto& line : seen) {
    int depth = 0;
    // The "move" line does not start with a number, so sscanf returns 0 for it and it is left out
    // of the maximum.
    if (std::sscanf(line.c_str(), "%d", &depth) == 1 && depth > deepest) deepest = depth;
  }
  EXPECT_GE(deepest, 128);
  // 129 leaves room for a closing line numbered one past the limit, as in the "sd 3" test.
  EXPECT_LE(deepest, 129);
}

TEST(XboardCommands, HintNamesAMoveAndTurnsThinkingOn) {
  xboard_session x;
  x.send("new");
  x.send("force");
  // Switched off explicitly, so the thinking lines counted further down can only come from "hint".
  x.send("nopost");
  x.send("hint");
  const auto hint = x.sync();
  ASSERT_EQ(hint.size(), 1u);
  EXPECT_TRUE(std::regex_match(hint[0], std::regex("Hint: [a-h][1-8][a-h][1-8]"))) << hint[0];
  // Thinking output is on after a hint, and the limits are those of before.
  x.send("sd 2");
  x.send("go");
  std::vector<std::string> seen;
  ASSERT_TRUE(x.read_until("move ", &seen));
  // Two depths and the move make three lines; with thinking still off there would be one.
  EXPECT_GE(seen.size(), 3u);
  // In a position without moves the hint says nothing.
  x.send("setboard k6R/8/1K6/8/8/8/8/8 b - - 0 1");
  x.send("hint");
  EXPECT_EQ(x.sync(), std::vector<std::string>());
}

TEST(XboardCommands, TimeAndLevelSetTheClockWithoutReplies) {
  xboard_session x;
  x.send("new");
  x.send("level 40 5 0");
  // In the protocol this is a whole game in one minute with a tenth of a second per move, which
  // checks that a fractional increment is accepted without an error.
  x.send("level 0 1 0.1");
  x.send("level");
  // The unit is centiseconds, so the engine has three seconds left and the move at the end comes
  // soon. The bare "level" and "time" must be ignored without a reply.
  x.send("time 300");
  x.send("otim 300");
  x.send("time");
  EXPECT_EQ(x.sync(), std::vector<std::string>());
  x.send("usermove e2e4");
  std::vector<std::string> seen;
  ASSERT_TRUE(x.read_until("move ", &seen));
}

TEST(XboardOptions, EachNameAndItsReply) {
  xboard_session x;
  // An option line and the beginnings of its replies: a reply of "#" accepts any line that starts
  // with that sign.
  struct option_case {
    const char* line;
    std::vector<std::string> replies;
  };
  // The rows share one session and must stay in this order. Hash_Size=4 is raised to 8 and still
  // prints, because the row before it had set 16. Likewise third.bin is tried at once because the
  // book was switched on one row earlier, while other.bin came with the book off.
  const option_case cases[] = {
      {"option Hash_Size=8", {}},  // the size it has: nothing
      {"option Hash_Size=16", {"# Table Hash Size 16 Mb.", "#", "#"}},
      {"option Hash_Size=4", {"# Table Hash Size 8 Mb.", "#", "#"}},
      {"option Hash_Size=abc", {}},
      {"option Use_NNUE=0", {"# VELMORA HCE eval will be used"}},
      {"option Use_NNUE=1", {"# VELMORA NN eval will be used"}},
      {"option OwnBook=1", {"# Opening book missing!"}},
      {"option OwnBook=0", {}},
      {"option Book_File=velmora.bin", {}},  // the path it has
      {"option Book_File=other.bin", {}},    // the book is off: the path is only kept
      {"option OwnBook=1", {"# Opening book missing!"}},
      {"option Book_File=third.bin", {"# Opening book missing!"}},
      {"option OwnBook=0", {}},
      {"option EGBB_Path=/no/such/dir/", {"# Bitbases not loaded!"}},
      {"option Move_Overhead=100", {}},
      {"option Clear_Hash", {}},
      {"option Clear_Hash=x", {}},
      {"option NoSuchOption=1", {}},
      {"option", {}},
  };
  for (const auto& c : cases) {
    x.send(c.line);
    const auto lines = x.sync();
    // The count is fatal so that the loop below can index both vectors with the same i.
    ASSERT_EQ(lines.size(), c.replies.size()) << c.line;
    for (size_t i = 0; i < lines.size(); ++i)
      EXPECT_EQ(lines[i].rfind(c.replies[i], 0), 0u) << c.line << ": " << lines[i];
  }
  // The new settings show in the features.
  x.send("protover 2");
  const auto features = x.sync();
  ASSERT_EQ(features.size(), 10u);
  // The 8 comes from the request for 4, raised to the minimum; "abc" after it changed nothing.
  EXPECT_EQ(features[1], "feature option=\"Hash_Size -spin 8 8 1024\"");
  EXPECT_EQ(features[3], "feature option=\"OwnBook -check 0\"");
  EXPECT_EQ(features[4], "feature option=\"Book_File -file third.bin\"");
  EXPECT_EQ(features[5], "feature option=\"EGBB_Path -file /no/such/dir/\"");
  EXPECT_EQ(features[6], "feature option=\"Move_Overhead -spin 100 0 5000\"");
}

TEST(XboardOptions, HashSizeAboveTheMaximumIsCut) {
  xboard_session x;
  x.send("option Hash_Size=2000");
  const auto lines = x.sync();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], "# Table Hash Size 1024 Mb.");
  // The request for 2000 was stored as 1024, so this asks for the size already in use and prints
  // nothing.
  x.send("option Hash_Size=1024");
  EXPECT_EQ(x.sync(), std::vector<std::string>());
}

TEST(XboardCommands, EgtpathTriesTheScorpioPathInBothForms) {
  xboard_session x;
  x.send("egtpath scorpio /no/such/dir");
  x.send("egtpath scorpio=/no/such/other");
  EXPECT_EQ(x.sync(), std::vector<std::string>({"# Bitbases not loaded!", "# Bitbases not loaded!"}));
  // None of these three may touch the path: the features read afterwards still show the directory
  // from the second "scorpio" line.
  x.send("egtpath nalimov /x");
  x.send("egtpath");
  x.send("egtpath scorpio");
  EXPECT_EQ(x.sync(), std::vector<std::string>());
  x.send("protover 2");
  const auto features = x.sync();
  ASSERT_EQ(features.size(), 10u);
  // Loading gave the directory its separator.
  EXPECT_EQ(features[5], "feature option=\"EGBB_Path -file /no/such/other/\"");
}

// Replies and command lines go to the log; thinking lines, the banner and
// the hash-size lines do not.
TEST(XboardLog, RepliesAndCommandsAreLogged) {
  const std::string dir = make_temp_dir();
  {
    // The process is started directly rather than through a session, so that "xboard" is sent by
    // hand as the first logged line and the directory holding the log is known.
    engine_process engine({"hash", "8", "log"}, dir);
    engine.send("xboard");
    engine.send("protover 2");
    engine.send("new");
    // Thinking output is switched on so that such lines really are printed; otherwise their
    // absence from the log would prove nothing.
    engine.send("post");
    engine.send("sd 2");
    engine.send("usermove e2e4");
    ASSERT_TRUE(engine.read_until("move "));
    engine.send("ping 3");
    ASSERT_TRUE(engine.read_until("pong 3"));
    engine.send("quit");
    // The log is read only after the process has ended, so that its last line, the farewell, is
    // already written.
    EXPECT_EQ(engine.wait_exit(), 0);
  }
  const std::vector<std::string> log = text_file_lines(dir + "/velmora.log");
  ASSERT_GE(log.size(), 10u);
  EXPECT_EQ(log[0], "<-- xboard");
  EXPECT_EQ(log[1], "--> ");
  EXPECT_EQ(log[2], "--> feature done=0");
  EXPECT_TRUE(has_line(log, "<-- protover 2"));
  EXPECT_TRUE(has_line(log, "--> feature done=1"));
  EXPECT_TRUE(has_line(log, "<-- usermove e2e4"));
  EXPECT_TRUE(has_prefix(log, "--> move "));
  EXPECT_TRUE(has_line(log, "<-- ping 3"));
  EXPECT_TRUE(has_line(log, "--> pong 3"));
  EXPECT_EQ(log.back(), "--> # Bye");
  for (const auto& l : log) {
    EXPECT_TRUE(l.rfind("--> ", 0) == 0 || l.rfind("<-- ", 0) == 0) << l;
    EXPECT_EQ(l.find("Hash Size"), std::string::npos) << l;
    EXPECT_EQ(l.find("Velmora 8.0"), std::string::npos) << l;
    int depth = 0, score = 0, cs = 0;
    unsigned long long nodes = 0;
    // Skips the four characters of the direction mark. The empty reply "--> " leaves an empty
    // string, for which sscanf returns EOF and not 4.
    EXPECT_NE(std::sscanf(l.c_str() + 4, "%d %d %d %llu", &depth, &score, &cs, &nodes), 4) << "thinking line: " << l;
  }
}

// Both ways out end with exit code 0. After "quit" the farewell is the last output and the "ping"
// behind it gets no answer; closing the input prints nothing at all.
TEST(XboardExit, QuitSaysByeAndEndOfInputEndsQuietly) {
  {
    xboard_session x;
    x.send("quit");
    x.send("ping 99");
    EXPECT_EQ(x.read_all(), std::vector<std::string>({"# Bye"}));
    EXPECT_EQ(x.wait_exit(), 0);
  }
  {
    xboard_session x;
    x.close_input();
    EXPECT_EQ(x.read_all(), std::vector<std::string>());
    EXPECT_EQ(x.wait_exit(), 0);
  }
}

}  // namespace
