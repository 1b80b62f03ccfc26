// "position" over pipes: start position and FEN with moves, the replay that
// keeps the engine's board between the moves of one game, and the words
// that are ignored. Each position is chosen so that its answer tells the
// position apart: the side to move has a single legal move, a single mate
// in one, or is mated.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "board/fen.h"
#include "tests/support/engine_process.h"
#include "tests/support/engine_setup.h"

namespace {

// After these moves black's only legal move is g7g6.
const std::string queen_check = "e2e4 f7f6 d1h5";
// After 1.f3 e5, white to move, written as move 1 (no earlier history).
const std::string after_f3_e5_fen = "rnbqkbnr/pppp1ppp/8/4p3/8/5P2/PPPPP1PP/RNBQKBNR w KQkq - 0 1";
// 1.e4 g5 2.d4 with black to move, written as move 30.
const std::string black_move_30_fen = "rnbqkbnr/pppppp1p/8/6p1/3PP3/8/PPP2PPP/RNBQKBNR b KQkq - 0 30";

struct step {
  std::string position;
  std::string answer;  // the move after "bestmove "
};

std::string best_of(const std::string& bestmove_line) {
  const auto words = split_words(bestmove_line);
  return words.size() >= 2 ? words[1] : "";
}

class UciPosition : public ::testing::Test {
 protected:
  std::string dir = make_temp_dir();
  std::unique_ptr<engine_process> engine;

  engine_process& start(const std::vector<std::string>& options = {}) {
    engine = std::make_unique<engine_process>(std::vector<std::string>{"hash", "8"}, dir);
    EXPECT_TRUE(uci_start(*engine));
    for (const auto& o : options) engine->send(o);
    EXPECT_TRUE(uci_sync(*engine));
    return *engine;
  }
  void run(const std::vector<step>& steps) {
    for (const auto& s : steps) {
      engine->send(s.position);
      const std::string line = uci_go(*engine, "go depth 3");
      ASSERT_NE(line, "") << s.position;
      EXPECT_EQ(best_of(line), s.answer) << s.position;
    }
  }
  void TearDown() override {
    engine.reset();
    std::filesystem::remove_all(dir);
  }
};

struct replay_case {
  const char* name;
  std::vector<std::string> options;
};
void PrintTo(const replay_case& c, std::ostream* os) { *os << c.name; }

class GameReplay : public UciPosition, public ::testing::WithParamInterface<replay_case> {};

// One game as an interface sends it, with the engine's own moves played on
// its board after each search. With Ponder off and "GUI Ucinewgame Command"
// on, the engine keeps its board and adds the new moves; otherwise it sets
// up every position from the start. Both must give the same positions,
// also after a take-back and when the new list does not extend the game.
TEST_P(GameReplay, EveryPositionIsTheOneTheInterfaceSent) {
  start(GetParam().options);
  engine->send("ucinewgame");
  run({
      {"position startpos moves " + queen_check, "g7g6"},
      // Extends the game (the engine's g7g6 is on its board).
      {"position startpos moves " + queen_check + " g7g6 h5g6", "h7g6"},
      // Take-back: a shorter list.
      {"position startpos moves " + queen_check, "g7g6"},
      // A longer list that does not start with the kept game.
      {"position startpos moves g1f3 g8f6 f3g1 f6g8 f2f3 e7e5 g2g4", "d8h4"},
      // Exactly the kept game with the engine's mate: white is mated.
      {"position startpos moves g1f3 g8f6 f3g1 f6g8 f2f3 e7e5 g2g4 d8h4", "0000"},
      // A FEN replays its whole list, whatever the board holds.
      {"position fen " + black_move_30_fen + " moves f7f6", "d1h5"},
      {"position fen " + after_f3_e5_fen + " moves g2g4", "d8h4"},
  });
}

INSTANTIATE_TEST_SUITE_P(Uci, GameReplay,
                         ::testing::Values(replay_case{"KeptBoard", {"setoption name Ponder value false"}},
                                           replay_case{"PonderOn", {"setoption name Ponder value true"}},
                                           replay_case{"NoUcinewgameFromGui",
                                                       {"setoption name Ponder value false",
                                                        "setoption name GUI Ucinewgame Command value false"}}),
                         [](const auto& info) { return std::string(info.param.name); });

// The kept board came from a FEN at move 1: a start-position list must not
// be played on it.
TEST_F(UciPosition, StartposListAfterFenGameSetsUpTheStart) {
  start({"setoption name Ponder value false"});
  engine->send("position fen " + after_f3_e5_fen);
  run({{"position startpos moves " + queen_check, "g7g6"}});
}

TEST_F(UciPosition, MalformedAndIllegalMoveWordsAreSkipped) {
  start();
  run({
      {"position startpos moves f2f3 zz e7e5 e1e8 g2g4 h9h1 e2e4 e", "d8h4"},
      {"position fen " + after_f3_e5_fen + " moves zz g2g4 g1g1 a1a8", "d8h4"},
      // A promotion letter on a move that is no promotion is ignored.
      {"position startpos moves f2f3q e7e5n g2g4", "d8h4"},
  });
}

TEST_F(UciPosition, IncompleteOrUnknownFormsKeepOrSetTheBoard) {
  start();
  // White is mated, so the searches play nothing on the board.
  const std::string mated = "position startpos moves f2f3 e7e5 g2g4 d8h4";
  run({
      {mated, "0000"},
      // No form word: the board stays.
      {"position", "0000"},
      // An unknown form word: the board stays.
      {"position somewhere moves e2e4", "0000"},
      // A FEN the board refuses: the board stays.
      {"position fen this is no fen moves e2e4", "0000"},
      // The FEN fields end at "moves"; the list may be empty.
      {"position fen rnbqkbnr/pppp1ppp/8/4p3/6P1/5P2/PPPPP2P/RNBQKBNR b KQkq - 0 2 moves", "d8h4"},
  });
}

// "startpos" without "moves" sets up the start position and plays nothing;
// "go" with no position set plays from the start.
TEST_F(UciPosition, StartPositionWithoutMovesAndGoWithoutPosition) {
  init_engine_for_tests();
  for (const char* position : {"position startpos e2e4 e7e5", "position startpos", "ucinewgame"}) {
    start();
    engine->send("position startpos moves " + queen_check);
    engine->send(position);
    const std::string best = best_of(uci_go(*engine, "go depth 2"));
    setup_fen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
    EXPECT_NE(play(best.c_str()), 0) << position << ": " << best << " is no move from the start";
  }
}

}  // namespace

namespace {

// A refused FEN as the very first position keeps a real position: the
// start position, which the first preparation sets up, not the empty board
// arrays of program start. The queen check leaves black one legal move.
TEST_F(UciPosition, RefusedFirstFenKeepsTheStartPosition) {
  engine = std::make_unique<engine_process>(std::vector<std::string>{"hash", "8"}, dir);
  ASSERT_TRUE(uci_start(*engine));
  engine->send("position fen 8/8/8/8/8/8/8/8 w - - 0 1");
  std::string line = uci_go(*engine, "go depth 2");
  const std::string first = best_of(line);
  EXPECT_NE(first, "0000");
  EXPECT_EQ(first.size(), 4u);
  run({{"position fen " + std::string(start_position_fen) + " moves " + queen_check, "g7g6"}});
}

}  // namespace
