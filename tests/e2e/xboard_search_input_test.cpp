// Input that reaches the xboard dialect while the engine thinks, ponders or
// analyses, and the waiting-input test before a search starts.
#include <gtest/gtest.h>

#include <cstdio>
#include <regex>
#include <string>
#include <vector>

#include "board/fen.h"
#include "tests/e2e/xboard_session.h"
#include "tests/support/engine_setup.h"

namespace {

bool is_thinking_line(const std::string& line) {
  int depth = 0, score = 0, centiseconds = 0;
  unsigned long long nodes = 0;
  return std::sscanf(line.c_str(), "%d %d %d %llu", &depth, &score, &centiseconds, &nodes) == 4;
}

int thinking_depth(const std::string& line) {
  int depth = 0;
  return std::sscanf(line.c_str(), "%d", &depth) == 1 ? depth : 0;
}

// Reads until a thinking line arrives; false when output ends first.
bool read_thinking_line(xboard_session& x, std::vector<std::string>* seen, std::string* found = nullptr) {
  std::string line;
  while (x.read_line(line)) {
    if (seen) seen->push_back(line);
    if (is_thinking_line(line)) {
      if (found) *found = line;
      return true;
    }
  }
  return false;
}

// The first of the candidates that is legal after the moves from the start.
std::string first_legal_after(const std::vector<std::string>& moves, const std::vector<std::string>& candidates) {
  for (const auto& c : candidates) {
    setup_fen(start_position_fen);
    bool ok = true;
    for (const auto& m : moves) ok = ok && play(m.c_str());
    if (ok && play(c.c_str())) return c;
  }
  return "";
}

// Starts a long think for black after 1.e4, with thinking output on, and
// returns once its first thinking line is out (the search is running).
void start_long_think(xboard_session& x) {
  x.send("new");
  x.send("post");
  x.send("st 60");
  x.send("usermove e2e4");
  std::vector<std::string> seen;
  ASSERT_TRUE(read_thinking_line(x, &seen));
}

struct stop_case {
  const char* name;
  std::vector<std::string> lines;  // the command and the lines it reads
};

// Lines read during the think are kept in order; a command that changes
// the game stops the search, and its move is not played on the changed
// game.
TEST(XboardThinkInput, GameChangingCommandsStopTheThinkAndDropItsMove) {
  const stop_case cases[] = {
      {"force", {"force"}},
      {"new", {"new"}},
      {"setboard", {"setboard 4k3/8/8/8/8/8/8/4K3 b - - 0 1"}},
      {"result", {"result 1-0 {resigns}"}},
      {"undo", {"undo"}},
      {"remove", {"remove"}},
      {"edit", {"edit", "#", "Ke1", "c", "Ke8", "."}},
      {"white", {"white"}},
      {"black", {"black"}},
  };
  for (const auto& c : cases) {
    xboard_session x;
    start_long_think(x);
    std::string input = "ping 101\n";
    for (const auto& l : c.lines) input += l + "\n";
    input += "ping 102\n";
    x.write(input);
    std::vector<std::string> seen;
    ASSERT_TRUE(x.read_until("pong 102", &seen)) << c.name;
    size_t first_pong = seen.size();
    for (size_t i = 0; i < seen.size(); ++i) {
      EXPECT_NE(seen[i].rfind("move ", 0), 0u) << c.name << ": the stopped search's move was played";
      if (seen[i] == "pong 101" && first_pong == seen.size()) first_pong = i;
    }
    EXPECT_LT(first_pong, seen.size() - 1) << c.name << ": the kept lines keep their order";
    x.send("quit");
    EXPECT_EQ(x.wait_exit(), 0) << c.name;
  }
}

TEST(XboardThinkInput, QuestionMarkMovesNowAndOtherLinesWaitForTheMove) {
  xboard_session x;
  start_long_think(x);
  x.write("ping 103\npost\n?\n");
  std::vector<std::string> seen;
  ASSERT_TRUE(x.read_until("pong 103", &seen));
  // The move comes first: the kept lines are handled after it.
  size_t move_at = seen.size();
  for (size_t i = 0; i < seen.size(); ++i)
    if (seen[i].rfind("move ", 0) == 0) move_at = i;
  ASSERT_LT(move_at, seen.size()) << "no move before the kept ping was answered";
  EXPECT_EQ(seen.back(), "pong 103");
}

TEST(XboardThinkInput, QuitDuringTheThinkEndsTheProcess) {
  xboard_session x;
  start_long_think(x);
  x.send("quit");
  std::vector<std::string> seen;
  EXPECT_TRUE(x.read_until("# Quitting during think", &seen));
  EXPECT_EQ(x.wait_exit(), 0);
}

// After its own move the engine ponders with "hard"; a "time" read while
// pondering is kept for the next move, other lines end the ponder.
TEST(XboardPonder, PondersAfterItsMoveAndKeepsTheTimeItIsSent) {
  init_engine_for_tests();
  xboard_session x;
  x.send("new");
  x.send("hard");
  x.send("post");
  x.send("sd 2");
  x.send("usermove e2e4");
  std::vector<std::string> seen;
  ASSERT_TRUE(x.read_until("move ", &seen));
  const std::string reply = engine_move_in(seen);
  std::string line;
  ASSERT_TRUE(read_thinking_line(x, nullptr, &line));  // the ponder search
  const int ponder_depth = thinking_depth(line);
  x.write("time 5000\notim 5000\n");
  // The ponder goes on: a deeper line follows.
  std::string deeper;
  do {
    ASSERT_TRUE(read_thinking_line(x, nullptr, &deeper));
  } while (thinking_depth(deeper) <= ponder_depth);
  const std::string white = first_legal_after({"e2e4", reply}, {"d2d4", "g1f3", "b1c3", "a2a3"});
  ASSERT_FALSE(white.empty());
  x.send("usermove " + white);
  seen.clear();
  ASSERT_TRUE(x.read_until("move ", &seen));
  // The move was searched with the budget of the "time" line (depth 128),
  // not with the depth 2 of "sd".
  int deepest = 0;
  bool after_reset = false;
  for (const auto& l : seen) {
    if (!is_thinking_line(l)) continue;
    const int d = thinking_depth(l);
    if (d == 1) after_reset = true;  // the lines of the new search start at 1
    if (after_reset && d > deepest) deepest = d;
  }
  EXPECT_GE(deepest, 4);
}

TEST(XboardPonder, EasyDoesNotPonder) {
  xboard_session x;
  x.send("new");
  x.send("easy");
  x.send("post");
  x.send("sd 2");
  x.send("usermove e2e4");
  std::vector<std::string> seen;
  ASSERT_TRUE(x.read_until("move ", &seen));
  // Nothing is searched after the move: the next reply is the pong.
  EXPECT_EQ(x.sync(), std::vector<std::string>());
}

TEST(XboardPonder, QuitDuringThePonderEndsTheProcess) {
  xboard_session x;
  x.send("new");
  x.send("hard");
  x.send("post");
  x.send("sd 2");
  x.send("usermove e2e4");
  ASSERT_TRUE(x.read_until("move "));
  ASSERT_TRUE(read_thinking_line(x, nullptr));
  x.send("quit");
  EXPECT_TRUE(x.read_until("# Quitting during ponder"));
  EXPECT_EQ(x.wait_exit(), 0);
}

// A ponder or an analysis has no limit of its own: at end of input it ends,
// and the loop then sees the end and returns.
TEST(XboardPonder, EndOfInputEndsThePonderAndTheProcess) {
  xboard_session x;
  x.send("new");
  x.send("hard");
  x.send("post");
  x.send("sd 2");
  x.send("usermove e2e4");
  ASSERT_TRUE(x.read_until("move "));
  ASSERT_TRUE(read_thinking_line(x, nullptr));
  x.close_input();
  for (const auto& line : x.read_all()) EXPECT_NE(line, "# Bye");
  EXPECT_EQ(x.wait_exit(), 0);
}

TEST(XboardAnalysis, EndOfInputEndsTheAnalysisAndTheProcess) {
  xboard_session x;
  x.send("post");
  x.send("new");
  x.send("analyze");
  ASSERT_TRUE(read_thinking_line(x, nullptr));
  x.close_input();
  x.read_all();
  EXPECT_EQ(x.wait_exit(), 0);
}

// The moves of a thinking line after its four numbers; a line cut at its
// 255 characters loses its last, perhaps partial, move.
std::vector<std::string> thinking_moves(const std::string& line) {
  std::vector<std::string> words = split_words(line);
  words.erase(words.begin(), words.begin() + (words.size() < 4 ? words.size() : 4));
  if (!words.empty() && (line.size() >= 255 || words.back() == "+" || words.back() == "-")) words.pop_back();
  return words;
}

// The line's moves are legal one after another from the FEN and the moves
// played on it.
bool line_is_legal(const std::string& fen, const std::vector<std::string>& played,
                   const std::vector<std::string>& line) {
  setup_fen(fen.c_str());
  for (const auto& m : played)
    if (!play(m.c_str())) return false;
  for (const auto& m : line)
    if (!play(m.c_str())) return false;
  return true;
}

// The number of legal moves in the status answer "stat01: T N D L TOTAL M".
int status_move_total(const std::string& line) {
  unsigned time = 0, depth = 0, left = 0, total = 0;
  unsigned long long nodes = 0;
  return std::sscanf(line.c_str(), "stat01: %u %llu %u %u %u", &time, &nodes, &depth, &left, &total) == 5 ? (int)total
                                                                                                          : -1;
}

// In analysis mode every line the interface sends is handled as a command
// and the analysis goes on with the position it leaves: moves (with
// "usermove" or bare), "undo", "setboard", "new" and "ping" (answered in
// turn); "." answers the status at once. An analysis that reached the depth
// limit waits for the next line. "exit" ends the analysis, and the board
// keeps the position analysed last.
TEST(XboardAnalysis, CommandsChangeThePositionTheAnalysisGoesOnWith) {
  const std::string start = start_position_fen, one_move = "k7/8/8/8/8/8/6q1/7K w - - 0 1";
  struct step {
    const char* command;
    std::string fen;
    std::vector<std::string> played;
    int legal;
    bool wait_for_the_end;  // read up to the depth limit before the next step
  } const steps[] = {
      {"usermove e2e4", start, {"e2e4"}, 20, false},
      {"e7e5", start, {"e2e4", "e7e5"}, 29, false},
      {"undo", start, {"e2e4"}, 20, false},
      {"setboard k7/8/8/8/8/8/6q1/7K w - - 0 1", one_move, {}, 1, true},
      {"usermove h1g2", one_move, {"h1g2"}, 3, false},
      {"new", start, {}, 20, false},
  };
  xboard_session x;
  x.send("new");
  x.send("force");
  x.send("post");
  x.send("analyze");
  std::vector<std::string> seen;
  ASSERT_TRUE(x.read_until("# analyzing", &seen));
  ASSERT_TRUE(read_thinking_line(x, &seen));
  x.send(".");
  ASSERT_TRUE(x.read_until("stat01: ", &seen));
  EXPECT_TRUE(std::regex_match(seen.back(), std::regex("stat01: [0-9]+ [0-9]+ [0-9]+ [0-9]+ 20 [a-h][1-8][a-h][1-8]")))
      << seen.back();
  for (const step& s : steps) {
    x.send(s.command);
    const std::vector<std::string> before = x.sync();
    ASSERT_TRUE(x.ok()) << s.command;
    for (const auto& l : before) EXPECT_EQ(l.rfind("Illegal", 0), std::string::npos) << s.command << ": " << l;
    std::string line;
    ASSERT_TRUE(read_thinking_line(x, nullptr, &line)) << s.command;
    EXPECT_TRUE(line_is_legal(s.fen, s.played, thinking_moves(line))) << s.command << ": " << line;
    if (s.wait_for_the_end) {
      while (thinking_depth(line) < 128) ASSERT_TRUE(read_thinking_line(x, nullptr, &line)) << s.command;
    }
    x.send(".");
    ASSERT_TRUE(x.read_until("stat01: ", &seen));
    EXPECT_EQ(status_move_total(seen.back()), s.legal) << s.command << ": " << seen.back();
  }
  x.send("e2e4");
  x.send("exit");
  // The book was off, so it stays closed after the analysis.
  for (const auto& l : x.sync()) EXPECT_EQ(l.find("Opening book"), std::string::npos) << l;
  // No analysis runs any more: "." has the answer of an idle engine, and
  // the board holds the position after 1.e4.
  x.send(".");
  EXPECT_EQ(x.sync(), std::vector<std::string>({"stat01: 0 0 0 0 0 a1a1"}));
  x.send("usermove e7e5");
  EXPECT_EQ(x.sync(), std::vector<std::string>());
  x.send("quit");
  EXPECT_TRUE(x.read_until("# Bye"));
  EXPECT_EQ(x.wait_exit(), 0);
}

// "quit" during an analysis ends the program.
TEST(XboardAnalysis, QuitEndsTheProgram) {
  xboard_session x;
  x.send("post");
  x.send("new");
  x.send("analyze");
  ASSERT_TRUE(read_thinking_line(x, nullptr));
  x.send("quit");
  EXPECT_TRUE(x.read_until("# Bye"));
  EXPECT_EQ(x.wait_exit(), 0);
}

// Two lines that arrive in one piece: the engine's reader takes both from
// the pipe at once, and the test for waiting input before the search still
// sees the second, so it is answered before the engine starts its move.
TEST(XboardWaitingInput, ALineInTheReadersBufferIsSeenBeforeTheSearch) {
  xboard_session x;
  x.send("new");
  x.send("sd 6");
  EXPECT_EQ(x.sync(), std::vector<std::string>());
  x.write("usermove e2e4\nping 5\n");
  std::vector<std::string> seen;
  ASSERT_TRUE(x.read_until("move ", &seen));
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0], "pong 5");
}

}  // namespace
