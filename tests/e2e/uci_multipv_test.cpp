// MultiPV over pipes: the numbered lines of every iteration with their
// exact scores in order, the answer taken from line 1, fewer lines where
// the position has fewer legal moves (for that search only), positions
// without a legal move, the option's clamping, and "stop" during a MultiPV
// analysis.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "tests/support/engine_process.h"
#include "tests/support/engine_setup.h"

namespace {

struct pv_line {
  int depth = 0, number = 0, score = 0;  // score in cp; mate scores as +-(100000 - moves)
  std::vector<std::string> moves;
};

// The MultiPV lines among the lines read, in order; single-line thinking
// lines (without "multipv") are counted in single.
std::vector<pv_line> multipv_lines(const std::vector<std::string>& seen, int* single = nullptr) {
  std::vector<pv_line> out;
  if (single) *single = 0;
  for (const std::string& text : seen) {
    const auto w = split_words(text);
    if (w.size() < 2 || w[0] != "info" || w[1] != "depth" || text.find(" pv") == std::string::npos) continue;
    if (text.find(" multipv ") == std::string::npos) {
      if (single) ++*single;
      continue;
    }
    EXPECT_EQ(text.find("bound"), std::string::npos) << text;
    pv_line l;
    for (size_t i = 0; i + 1 < w.size(); ++i) {
      if (w[i] == "depth") l.depth = std::atoi(w[i + 1].c_str());
      if (w[i] == "multipv") l.number = std::atoi(w[i + 1].c_str());
      if (w[i] == "cp") l.score = std::atoi(w[i + 1].c_str());
      if (w[i] == "mate") {
        const int m = std::atoi(w[i + 1].c_str());
        l.score = m > 0 ? 100000 - m : -100000 - m;
      }
      if (w[i] == "pv") {
        l.moves.assign(w.begin() + i + 1, w.end());
        break;
      }
    }
    out.push_back(l);
  }
  return out;
}

// Every iteration from 1 to last_depth reports lines 1..lines in order,
// with scores that do not rise, different first moves and legal lines.
void expect_iterations(const std::vector<pv_line>& lines, int count, int last_depth, const std::string& fen) {
  ASSERT_EQ(lines.size(), (size_t)(count * last_depth));
  for (int d = 1; d <= last_depth; ++d) {
    std::map<std::string, int> first_moves;
    for (int k = 1; k <= count; ++k) {
      const pv_line& l = lines[(d - 1) * count + (k - 1)];
      EXPECT_EQ(l.depth, d);
      EXPECT_EQ(l.number, k);
      ASSERT_FALSE(l.moves.empty());
      ++first_moves[l.moves[0]];
      if (k > 1) {
        EXPECT_LE(l.score, lines[(d - 1) * count + (k - 2)].score) << "depth " << d << " line " << k;
      }
      setup_fen(fen.c_str());
      for (const std::string& m : l.moves) ASSERT_TRUE(play(m.c_str())) << m << " in line " << k;
    }
    EXPECT_EQ(first_moves.size(), (size_t)count) << "depth " << d;
  }
}

class UciMultiPv : public ::testing::Test {
 protected:
  std::string dir = make_temp_dir();
  std::unique_ptr<engine_process> engine;

  engine_process& start(int multipv) {
    init_engine_for_tests();
    engine = std::make_unique<engine_process>(std::vector<std::string>{"hash", "8"}, dir);
    EXPECT_TRUE(uci_start(*engine));
    engine->send("setoption name MultiPV value " + std::to_string(multipv));
    EXPECT_TRUE(uci_sync(*engine));
    return *engine;
  }
  // "go" on a FEN; the lines before "bestmove" go to seen.
  std::string go_on(const std::string& fen, const std::string& go, std::vector<std::string>* seen) {
    engine->send("position fen " + fen);
    return uci_go(*engine, go, seen);
  }
  void TearDown() override {
    engine.reset();
    std::filesystem::remove_all(dir);
  }
};

const std::string start_fen = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

TEST_F(UciMultiPv, NumberedLinesEveryIterationAndTheAnswerFromLineOne) {
  start(3);
  const std::string fen = "r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3";
  std::vector<std::string> seen;
  const std::string answer = go_on(fen, "go depth 8", &seen);
  const auto lines = multipv_lines(seen);
  expect_iterations(lines, 3, 8, fen);
  ASSERT_EQ(lines.size(), 24u);
  const pv_line& best = lines[21];
  ASSERT_GE(best.moves.size(), 2u);
  EXPECT_EQ(answer, "bestmove " + best.moves[0] + " ponder " + best.moves[1]);
  // Each root move searched is announced, numbered from 1.
  bool currmove = false;
  for (const auto& s : seen)
    currmove |= s.rfind("info depth 8 currmove ", 0) == 0 && s.find(" currmovenumber 1") != std::string::npos;
  EXPECT_TRUE(currmove);
}

// A queen, a rook and a knight hang, each to a pawn and none defended: the
// three captures are the three lines, each with its own score (a queen, a
// rook and a knight won), not the bound of the line above it. White keeps a
// bishop and a rook (behind its pawn, guarding the first rank, the king
// off it) so that the three lines lie between the network's scores of won
// and of lost positions, where they flatten out, and no back-rank threat
// blurs them.
TEST_F(UciMultiPv, EachLineHasItsOwnExactScore) {
  start(3);
  const std::string fen = "6k1/5ppp/r7/1P4n1/2q4P/1P6/5PPK/1R2B3 w - - 0 1";
  std::vector<std::string> seen;
  const std::string answer = go_on(fen, "go depth 6", &seen);
  const auto lines = multipv_lines(seen);
  expect_iterations(lines, 3, 6, fen);
  const pv_line* last = &lines[15];
  EXPECT_EQ(last[0].moves[0], "b3c4");
  EXPECT_EQ(last[1].moves[0], "b5a6");
  EXPECT_EQ(last[2].moves[0], "h4g5");
  // A rook less than a queen and a knight less than a rook, at 60 cp to the
  // hundred internal units: about 285 and 105 cp apart.
  EXPECT_GT(last[0].score - last[1].score, 150) << last[0].score << " " << last[1].score;
  EXPECT_GT(last[1].score - last[2].score, 40) << last[1].score << " " << last[2].score;
  EXPECT_EQ(split_words(answer)[1], "b3c4");
}

struct fewer_case {
  const char* name;
  const char* fen;
  int multipv, legal;
  const char* only_move;  // the answer when there is one legal move
};
void PrintTo(const fewer_case& c, std::ostream* os) { *os << c.name; }

class FewerMoves : public UciMultiPv, public ::testing::WithParamInterface<fewer_case> {};

// Fewer legal moves than lines: as many lines as moves, for that search
// only; the next position gets the lines it asks for again.
TEST_P(FewerMoves, LowerTheLinesForThatSearchOnly) {
  const fewer_case& c = GetParam();
  start(c.multipv);
  std::vector<std::string> seen;
  const std::string answer = go_on(c.fen, "go depth 5", &seen);
  expect_iterations(multipv_lines(seen), c.legal, 5, c.fen);
  if (c.only_move) {
    EXPECT_EQ(split_words(answer)[1], c.only_move);
  }

  seen.clear();
  go_on(start_fen, "go depth 3", &seen);
  expect_iterations(multipv_lines(seen), c.multipv, 3, start_fen);
}

INSTANTIATE_TEST_SUITE_P(
    Uci, FewerMoves,
    ::testing::Values(fewer_case{"TwoMovesThreeLines", "r6k/8/8/8/8/8/8/K7 w - - 0 1", 3, 2, nullptr},
                      fewer_case{"OneMoveFourLines", "k6R/8/2K5/8/8/8/8/8 b - - 0 1", 4, 1, "a8a7"}),
    [](const auto& info) { return std::string(info.param.name); });

struct no_move_case {
  const char* name;
  const char* fen;
};
void PrintTo(const no_move_case& c, std::ostream* os) { *os << c.name; }

class MultiPvNoMove : public UciMultiPv, public ::testing::WithParamInterface<no_move_case> {};

TEST_P(MultiPvNoMove, NoLineAndBestmove0000ThenLinesAgain) {
  start(4);
  std::vector<std::string> seen;
  EXPECT_EQ(go_on(GetParam().fen, "go depth 5", &seen), "bestmove 0000");
  int single = 0;
  EXPECT_TRUE(multipv_lines(seen, &single).empty());
  EXPECT_EQ(single, 0);
  seen.clear();
  go_on(start_fen, "go depth 2", &seen);
  expect_iterations(multipv_lines(seen), 4, 2, start_fen);
}

INSTANTIATE_TEST_SUITE_P(Uci, MultiPvNoMove,
                         ::testing::Values(no_move_case{"Mated", "k6R/8/1K6/8/8/8/8/8 b - - 0 1"},
                                           no_move_case{"Stalemate", "k7/8/1Q6/8/8/8/8/K7 b - - 0 1"}),
                         [](const auto& info) { return std::string(info.param.name); });

struct setting_case {
  const char* name;
  const char* value;
  int lines;  // 0: the single-line search
};
void PrintTo(const setting_case& c, std::ostream* os) { *os << c.name; }

class MultiPvSetting : public UciMultiPv, public ::testing::WithParamInterface<setting_case> {};

// The option is clamped to 1..64; one line is the single-line search.
TEST_P(MultiPvSetting, ClampedAndOneLineIsTheSingleLineSearch) {
  const setting_case& c = GetParam();
  init_engine_for_tests();
  engine = std::make_unique<engine_process>(std::vector<std::string>{"hash", "8"}, dir);
  ASSERT_TRUE(uci_start(*engine));
  engine->send(std::string("setoption name MultiPV value ") + c.value);
  std::vector<std::string> seen;
  go_on(start_fen, "go depth 3", &seen);
  int single = 0;
  const auto lines = multipv_lines(seen, &single);
  if (c.lines == 0) {
    EXPECT_TRUE(lines.empty());
    EXPECT_EQ(single, 3);
  } else {
    EXPECT_EQ(single, 0);
    expect_iterations(lines, c.lines, 3, start_fen);
  }
}

INSTANTIATE_TEST_SUITE_P(Uci, MultiPvSetting,
                         ::testing::Values(setting_case{"Zero", "0", 0}, setting_case{"One", "1", 0},
                                           setting_case{"NotANumber", "many", 0}, setting_case{"Two", "2", 2},
                                           // 64 at most: all 20 moves of the start position.
                                           setting_case{"Hundred", "100", 20}),
                         [](const auto& info) { return std::string(info.param.name); });

// An infinite MultiPV analysis runs until "stop" and answers with a legal
// move (line 1 of the last report, or the best move the stopped iteration
// finished).
TEST_F(UciMultiPv, InfiniteAnalysisRunsUntilStop) {
  engine_process& e = start(2);
  e.send("position startpos moves e2e4");
  e.send("go infinite");
  std::vector<std::string> seen;
  ASSERT_TRUE(e.read_until("info depth 5 seldepth", nullptr, &seen));
  e.send("stop");
  std::string answer;
  ASSERT_TRUE(e.read_until("bestmove", &answer, &seen));
  const auto words = split_words(answer);
  ASSERT_GE(words.size(), 2u);
  setup_fen(start_fen.c_str());
  ASSERT_TRUE(play("e2e4"));
  EXPECT_TRUE(play(words[1].c_str())) << answer;
  ASSERT_TRUE(uci_sync(e));
}

}  // namespace
