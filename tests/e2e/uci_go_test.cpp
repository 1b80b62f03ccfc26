// "go" over pipes: the time controls and limits, infinite analysis,
// pondering with ponderhit and stop, the three forms of the answer, and
// requests that arrive while nothing is searched. The time budget of a
// "go" is checked in the process, through the loop's own functions.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <regex>
#include <ostream>
#include <string>
#include <vector>

#include "board/fen.h"
#include "runtime/settings.h"
#include "front/uci.h"
#include "search/driver.h"
#include "tests/e2e/uci_session_fixture.h"
#include "tests/support/engine_process.h"
#include "tests/support/engine_setup.h"

namespace {

const char start_fen[] = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

// Legal in the position the FEN and the moves give.
bool legal_line(const std::string& fen, const std::vector<std::string>& moves) {
  setup_fen(fen.c_str());
  for (const auto& m : moves)
    if (!play(m.c_str())) return false;
  return true;
}

// Checks the form of a "bestmove" line and that its moves are legal after
// the given moves from the start.
void expect_legal_answer(const std::string& line, const std::vector<std::string>& game, bool ponder_allowed = true) {
  static const std::regex form("bestmove [a-h][1-8][a-h][1-8][nbrq]?( ponder [a-h][1-8][a-h][1-8][nbrq]?)?");
  ASSERT_TRUE(std::regex_match(line, form)) << line;
  const auto words = split_words(line);
  std::vector<std::string> moves = game;
  moves.push_back(words[1]);
  EXPECT_TRUE(legal_line(start_fen, moves)) << line;
  if (words.size() == 4) {
    EXPECT_TRUE(ponder_allowed) << line;
    moves.push_back(words[3]);
    EXPECT_TRUE(legal_line(start_fen, moves)) << line;
  }
}

class UciGo : public uci_session_test {};

struct go_case {
  const char* name;
  const char* go;
  const char* then;  // sent after the first thinking line, or nullptr
};
void PrintTo(const go_case& c, std::ostream* os) { *os << c.name; }

class GoForms : public UciGo, public ::testing::WithParamInterface<go_case> {};

TEST_P(GoForms, AnswersALegalBestmove) {
  init_engine_for_tests();
  const go_case& c = GetParam();
  engine_process& e = start();
  e.send("position startpos moves e2e4");
  e.send(c.go);
  if (c.then) {
    ASSERT_TRUE(e.read_until("info depth 2"));
    e.send(c.then);
  }
  std::string line;
  ASSERT_TRUE(e.read_until("bestmove", &line));
  expect_legal_answer(line, {"e2e4"});
  // The loop is free again.
  ASSERT_TRUE(uci_sync(e));
}

INSTANTIATE_TEST_SUITE_P(
    Uci, GoForms,
    ::testing::Values(go_case{"Clock", "go wtime 3000 btime 3000 winc 50 binc 50", nullptr},
                      go_case{"ClockMovesToGo", "go btime 2000 wtime 10 movestogo 2", nullptr},
                      go_case{"OnlyIncrement", "go winc 100 binc 100 wtime 5000", nullptr},
                      go_case{"MoveTime", "go movetime 60", nullptr}, go_case{"Depth", "go depth 5", nullptr},
                      go_case{"DepthAboveLimit", "go depth 200 movetime 60", nullptr},
                      go_case{"UnknownWordsSkipped", "go searchmoves e2e4 nodes 100 depth 3 mate 2", nullptr},
                      go_case{"Infinite", "go infinite", "stop"}, go_case{"NoParameters", "go", "stop"},
                      go_case{"DepthWithoutValue", "go depth", nullptr},
                      go_case{"PonderHit", "go ponder wtime 1000 btime 1000 winc 10 binc 10", "ponderhit"},
                      go_case{"PonderStop", "go ponder wtime 1000 btime 1000", "stop"},
                      go_case{"PonderInfinite", "go ponder infinite", "stop"}),
    [](const auto& info) { return std::string(info.param.name); });

// Every answer comes with a thinking line for the iteration that chose
// it: clocks too short for the usual lines (a budget under 20 ms), and the
// least search that a clock of 0 or below, a "movetime" of 0 or below or a
// "depth" of 0 asks for (one iteration, answered at once). The last line
// before the answer has a score and starts its line with the answer.
TEST_F(UciGo, EveryAnswerComesWithAThinkingLine) {
  struct answer_case {
    const char* go;
    int depth;  // the depth of the line, or 0 for any
  } const cases[] = {
      {"go wtime 400 btime 400", 0}, {"go wtime 200 btime 300 winc 0 binc 0 movestogo 20", 0},
      {"go movetime 15", 0},         {"go wtime 0 btime 0 winc 100 binc 100", 1},
      {"go wtime -5 btime -5", 1},   {"go movetime 0", 1},
      {"go movetime -5", 1},         {"go depth 0", 1},
  };
  engine_process& e = start();
  for (const answer_case& c : cases) {
    e.send("position startpos moves e2e4");
    std::vector<std::string> seen;
    const std::string answer = uci_go(e, c.go, &seen, 30);
    ASSERT_FALSE(answer.empty()) << c.go << ": no answer";
    expect_legal_answer(answer, {"e2e4"});
    std::string last;
    for (const auto& l : seen)
      if (l.rfind("info depth ", 0) == 0) last = l;
    ASSERT_FALSE(last.empty()) << c.go << ": no thinking line";
    std::smatch m;
    ASSERT_TRUE(
        std::regex_search(last, m, std::regex("^info depth ([0-9]+) .* score (cp|mate) -?[0-9]+ pv ([a-h1-8nbrq]+)")))
        << c.go << ": " << last;
    if (c.depth > 0) {
      EXPECT_EQ(std::stoi(m[1]), c.depth) << c.go << ": " << last;
    }
    EXPECT_EQ(m[3].str(), split_words(answer)[1]) << c.go << ": " << last;
  }
}

// "movetime" is the move's whole time: no soft stop ends the search early.
// With a single legal move a clocked search stops after iteration 4; under
// "movetime" it goes on (here to the depth limit, long before the time).
TEST_F(UciGo, MoveTimeHasNoSoftStop) {
  engine_process& e = start();
  for (const char* go : {"go movetime 3000", "go wtime 60000 btime 60000"}) {
    e.send("position fen k7/8/8/8/8/8/6q1/7K w - - 0 1");
    std::vector<std::string> seen;
    const std::string answer = uci_go(e, go, &seen);
    EXPECT_EQ(answer.rfind("bestmove h1g2", 0), 0u) << go << ": " << answer;
    int deepest = 0;
    for (const auto& l : seen)
      if (l.rfind("info depth ", 0) == 0) deepest = std::max(deepest, std::stoi(split_words(l)[2]));
    if (std::string(go).find("movetime") != std::string::npos) {
      EXPECT_GT(deepest, 4) << go;
    } else {
      EXPECT_EQ(deepest, 4) << go;
    }
  }
}

// With the Ponder option off, "go ponder" is a normal search.
TEST_F(UciGo, PonderWordWithPonderOffIsANormalSearch) {
  init_engine_for_tests();
  engine_process& e = start();
  e.send("setoption name Ponder value false");
  e.send("position startpos moves e2e4");
  const std::string line = uci_go(e, "go ponder depth 3");
  expect_legal_answer(line, {"e2e4"});
}

struct no_move_case {
  const char* name;
  const char* fen;
  const char* go;
  const char* then;
};
void PrintTo(const no_move_case& c, std::ostream* os) { *os << c.name; }

class NoMove : public UciGo, public ::testing::WithParamInterface<no_move_case> {};

TEST_P(NoMove, AnswersBestmove0000) {
  const no_move_case& c = GetParam();
  engine_process& e = start();
  e.send(std::string("position fen ") + c.fen);
  e.send(c.go);
  if (c.then) e.send(c.then);
  std::string line;
  ASSERT_TRUE(e.read_until("bestmove", &line));
  EXPECT_EQ(line, "bestmove 0000");
}

const char mated_fen[] = "rnb1kbnr/pppp1ppp/8/4p3/6Pq/5P2/PPPPP2P/RNBQKBNR w KQkq - 1 3";
const char stalemate_fen[] = "7k/5Q2/6K1/8/8/8/8/8 b - - 0 1";

INSTANTIATE_TEST_SUITE_P(Uci, NoMove,
                         ::testing::Values(no_move_case{"MatedDepth", mated_fen, "go depth 3", nullptr},
                                           no_move_case{"MatedClock", mated_fen, "go wtime 1000 btime 1000", nullptr},
                                           no_move_case{"MatedInfinite", mated_fen, "go infinite", "stop"},
                                           no_move_case{"StalemateDepth", stalemate_fen, "go depth 3", nullptr},
                                           no_move_case{"StalemateMoveTime", stalemate_fen, "go movetime 50", nullptr},
                                           no_move_case{"StalematePonder", stalemate_fen, "go ponder", "stop"}),
                         [](const auto& info) { return std::string(info.param.name); });

// A search deeper than one ply names the expected reply as well.
TEST_F(UciGo, AnswerNamesThePonderMove) {
  init_engine_for_tests();
  engine_process& e = start();
  e.send("position startpos moves e2e4");
  const std::string line = uci_go(e, "go depth 5");
  EXPECT_EQ(split_words(line).size(), 4u) << line;
  expect_legal_answer(line, {"e2e4"});
}

// A mate in one leaves no reply to ponder on: the short form.
TEST_F(UciGo, MateInOneAnswersWithoutPonderMove) {
  engine_process& e = start();
  e.send("position startpos moves f2f3 e7e5 g2g4");
  EXPECT_EQ(uci_go(e, "go depth 4"), "bestmove d8h4");
}

// With the book off, the end of an infinite search opens no book: nothing
// about it comes before the answer.
TEST_F(UciGo, InfiniteLeavesAnOffBookAlone) {
  engine_process& e = start();
  e.send("go infinite");
  ASSERT_TRUE(e.read_until("info depth 2"));
  e.send("stop");
  std::vector<std::string> seen;
  ASSERT_TRUE(e.read_until("bestmove", nullptr, &seen));
  for (const std::string& l : seen) EXPECT_EQ(l.find("Opening book"), std::string::npos) << l;
}

// Reads the thinking lines of a search that only a stop or ponderhit may
// end, up to the given depth; false when the search answered by itself.
bool search_reaches(engine_process& e, int depth) {
  const std::string wanted = "info depth " + std::to_string(depth) + " ";
  std::string line;
  while (e.read_line(line)) {
    if (line.rfind("bestmove", 0) == 0) return false;
    if (line.rfind(wanted, 0) == 0) return true;
  }
  return false;
}

// A stop or ponderhit sent while no search runs belongs to no search: the
// next search must not take it for its own.
TEST_F(UciGo, StopWhileIdleDoesNotEndTheNextSearch) {
  engine_process& e = start();
  e.send("stop");
  e.send("stop");
  ASSERT_TRUE(uci_sync(e));
  e.send("go infinite");
  EXPECT_TRUE(search_reaches(e, 8)) << "the search ended before its stop";
  e.send("stop");
  ASSERT_TRUE(e.read_until("bestmove"));
}

TEST_F(UciGo, PonderhitWhileIdleDoesNotEndTheNextPonder) {
  engine_process& e = start();
  e.send("ponderhit");
  ASSERT_TRUE(uci_sync(e));
  e.send("position startpos moves e2e4");
  // With the ponderhit taken, this would become a search to depth 2.
  e.send("go ponder depth 2");
  EXPECT_TRUE(search_reaches(e, 8)) << "the ponder search ended before its ponderhit";
  e.send("stop");
  ASSERT_TRUE(e.read_until("bestmove"));
}

// An interface that does not wait for the answer: a ponderhit meant for the
// second search arrives while the first is still being stopped.
TEST_F(UciGo, PonderhitForAQueuedSearchIsKeptForIt) {
  engine_process& e = start();
  e.send("go infinite");
  ASSERT_TRUE(e.read_until("info depth 2"));
  e.write("stop\nposition startpos moves e2e4\ngo ponder depth 3\nponderhit\n");
  ASSERT_TRUE(e.read_until("bestmove"));
  // The ponderhit turns the second search into a depth-3 search, which
  // answers without a further command.
  std::string line;
  ASSERT_TRUE(e.read_until("bestmove", &line, nullptr, 60));
}

// The budget of a "go" with clocks: own time over the moves to go plus the
// increment, never more than the time left less the move overhead and a
// margin.
struct budget_case {
  const char* words;
  int side;
  int overhead;
  int budget;  // -1: at most the cap below
  int cap;
  int depth;
  int fixed_time = 0;  // "movetime": no soft stop
};

TEST(UciGoLimits, TimeBudgetFromTheClock) {
  const budget_case cases[] = {
      {"wtime 60000 btime 60000 winc 1000 binc 1000", 1, 15, 3857, 0, 128},
      {"wtime 60000 btime 30000 winc 1000 binc 500", 0, 15, 30000 / 21 + 500, 0, 128},
      {"movestogo 1 wtime 9000", 1, 15, 3000, 0, 128},
      {"movestogo 2 wtime 9000", 1, 15, 2250, 0, 128},
      {"movestogo 3 wtime 9000", 1, 15, 2250, 0, 128},
      {"movestogo 4 wtime 9000", 1, 15, 1800, 0, 128},
      {"depth 200", 1, 15, no_time_limit, 0, 128},
      {"depth 7 wtime 9000", 1, 15, no_time_limit, 0, 7},
      {"movetime 250 depth 3", 1, 15, 250, 0, 128, 1},
      {"btime 9000 winc 500", 1, 15, 500, 0, 128},  // white's own time missing: the increment
      // The increment alone would be more than the clock holds.
      {"wtime 500 btime 500 winc 2000 binc 2000", 1, 15, -1, 500 - 15, 128},
      {"wtime 500 btime 500 winc 2000 binc 2000", 0, 100, -1, 500 - 100, 128},
      {"wtime 40 btime 40 winc 1000 binc 1000", 1, 15, -1, 40 - 15, 128},
      {"wtime 30 btime 30 winc 30 binc 30", 1, 0, -1, 30, 128},
      // Numbers up to and beyond 32 bits: held there, and no sum or divisor
      // overflows (movestogo + 1 did).
      {"wtime 1000 movestogo 2147483647", 1, 15, 1, 0, 128},
      {"wtime 1000 movestogo 99999999999", 1, 15, 1, 0, 128},
      {"wtime 99999999999 btime 5", 1, 15, no_time_limit, 0, 128},
      {"wtime 1000 winc 99999999999", 1, 15, 1000 - 15 - 50, 0, 128},
      {"depth 99999999999", 1, 15, no_time_limit, 0, 128},
      {"movetime 4294967296", 1, 15, 2147483647, 0, 128, 1},
      // No time left, no time to move in, no depth: the least search, one
      // iteration (in 1 ms for the times) that answers at once.
      {"wtime 0 btime 0 winc 100 binc 100", 1, 15, 1, 0, 1},
      {"wtime 0 btime 0 winc 100 binc 100", 0, 15, 1, 0, 1},
      {"wtime -5 btime -5", 0, 15, 1, 0, 1},
      {"wtime -99999999999 btime 5000 winc 100", 1, 15, 1, 0, 1},
      {"wtime 0 btime 5000", 0, 15, 5000 / 21, 0, 128},  // only the other side's clock is empty
      {"movetime 0", 1, 15, 1, 0, 1},
      {"movetime -5 wtime 9000", 1, 15, 1, 0, 1},
      {"movetime 0 depth 5", 1, 15, 1, 0, 1},
      {"depth 0", 1, 15, no_time_limit, 0, 1},
      {"depth -3 movestogo 5", 1, 15, no_time_limit, 0, 1},
      {"depth", 1, 15, no_time_limit, 0, 1},
      {"depth 5 wtime 0", 1, 15, no_time_limit, 0, 5},
  };
  const int saved_overhead = move_overhead_ms;
  for (const auto& c : cases) {
    move_overhead_ms = c.overhead;
    char words[128];
    std::snprintf(words, sizeof words, "%s", c.words);
    go_parameters go;
    parse_go_parameters(words, &go);
    time_budget_ms = no_time_limit;
    max_search_depth = 128;
    set_go_limits(go, c.side);
    if (c.budget >= 0) {
      EXPECT_EQ(time_budget_ms, c.budget) << c.words;
    } else {
      EXPECT_GE(time_budget_ms, 1) << c.words;
      EXPECT_LT(time_budget_ms, c.cap) << c.words;
    }
    EXPECT_EQ(max_search_depth, c.depth) << c.words;
    EXPECT_EQ(current_limits.fixed_time, c.fixed_time) << c.words;
  }
  current_limits.fixed_time = 0;
  move_overhead_ms = saved_overhead;
}

TEST(UciGoLimits, ParametersAndTheirDefaults) {
  char none[] = "";
  go_parameters go;
  parse_go_parameters(none, &go);
  EXPECT_EQ(go.infinite, 0);
  EXPECT_EQ(go.ponder, 0);
  EXPECT_EQ(go.wtime, -1);
  EXPECT_EQ(go.btime, -1);
  EXPECT_EQ(go.winc, 0);
  EXPECT_EQ(go.binc, 0);
  EXPECT_EQ(go.movestogo, -1);
  EXPECT_EQ(go.movetime, -1);
  EXPECT_EQ(go.depth, -1);
  EXPECT_FALSE(go.wtime_given || go.btime_given || go.movetime_given || go.depth_given);
  char all[] = "ponder wtime 1 btime 2 winc 3 binc 4 movestogo 5 movetime 6 depth 7 infinite";
  parse_go_parameters(all, &go);
  EXPECT_EQ(go.infinite, 1);
  EXPECT_EQ(go.ponder, 1);
  EXPECT_EQ(go.wtime, 1);
  EXPECT_EQ(go.btime, 2);
  EXPECT_EQ(go.winc, 3);
  EXPECT_EQ(go.binc, 4);
  EXPECT_EQ(go.movestogo, 5);
  EXPECT_EQ(go.movetime, 6);
  EXPECT_EQ(go.depth, 7);
  EXPECT_TRUE(go.wtime_given && go.btime_given && go.movetime_given && go.depth_given);
  // A value word that ends the line reads as 0, and counts as given.
  char last[] = "wtime 500 depth";
  parse_go_parameters(last, &go);
  EXPECT_EQ(go.wtime, 500);
  EXPECT_EQ(go.depth, 0);
  EXPECT_TRUE(go.depth_given);
  EXPECT_FALSE(go.btime_given || go.movetime_given);
}

}  // namespace
