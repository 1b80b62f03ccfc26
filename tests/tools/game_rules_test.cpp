// The game endings that decide a self-play game's result without
// adjudication, and the handicap starts.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "board/attack.h"
#include "board/board.h"
#include "board/fen.h"
#include "tests/support/engine_setup.h"
#include "tests/tools/selfplay_engine.h"
#include "tools/common/game_rules.h"
#include "tools/common/handicap.h"

namespace {

// Only the number of legal moves is passed on; game_rules_state takes the rest from the engine's
// globals, so the position must be set up before.
rules_state state_of_current_position() {
  packed_move moves[256];
  return game_rules_state(legal_moves(moves, 256));
}

// The result is 2 for a white win, 1 for a draw, 0 for a black win and -1 while the game goes on.
struct rules_case {
  const char* fen;
  std::vector<const char*> moves;
  rules_state state;
  int result_for_white;
};

TEST(GameRules, StatesAndResults) {
  prepare_selfplay_engine();
  const std::vector<rules_case> cases = {
      {start_position_fen, {}, rules_going, -1},
      {"7k/6Q1/6K1/8/8/8/8/8 b - - 0 1", {}, rules_mate, 2},
      {"8/8/8/8/8/6k1/6q1/6K1 w - - 0 1", {}, rules_mate, 0},
      {"7k/5Q2/6K1/8/8/8/8/8 b - - 0 1", {}, rules_stalemate, 1},
      {"4k3/8/8/8/8/8/8/R3K3 w - - 100 80", {}, rules_fifty_moves, 1},
      {"4k3/8/8/8/8/8/8/R3K3 w - - 99 80", {}, rules_going, -1},
      // A mate given by the fiftieth move still counts as the mate.
      {"7k/6Q1/6K1/8/8/8/8/8 b - - 100 90", {}, rules_mate, 2},
      {"4k3/8/8/8/8/8/8/4K3 w - - 0 1", {}, rules_dead_material, 1},
      {"4k3/8/8/8/8/8/8/2B1K3 b - - 0 1", {}, rules_dead_material, 1},
      {"4k3/8/8/8/8/8/8/1N2K3 w - - 0 1", {}, rules_dead_material, 1},
      {"4k3/8/8/3n4/8/8/8/1N2K3 w - - 0 1", {}, rules_going, -1},
      {"4k3/8/8/8/8/8/8/1NN1K3 w - - 0 1", {}, rules_going, -1},
      {"4k3/7p/8/8/8/8/8/4K3 w - - 0 1", {}, rules_going, -1},
      // The start position a second time is no draw yet, the third time is.
      {start_position_fen, {"g1f3", "g8f6", "f3g1", "f6g8"}, rules_going, -1},
      {start_position_fen, {"g1f3", "g8f6", "f3g1", "f6g8", "g1f3", "g8f6", "f3g1", "f6g8"}, rules_repetition, 1},
  };
  for (const rules_case& c : cases) {
    ASSERT_EQ(set_position_from_fen(c.fen), 1) << c.fen;
    // play returns 0 for a move that is not found or not legal, which stops the test before it
    // judges the wrong position.
    for (const char* m : c.moves) ASSERT_TRUE(play(m)) << m;
    ply = 0;
    const rules_state state = state_of_current_position();
    EXPECT_EQ(state, c.state) << c.fen << " after " << c.moves.size() << " moves";
    // The state alone does not say who won: in a mate the side to move has lost, so rules_mate
    // with black to move gives 2 and with white to move 0.
    EXPECT_EQ(rules_result_for_white(state, side_to_move), c.result_for_white) << c.fen;
  }
}

// Stops at the first space, so the letters of the castling field are not counted: in
// "4k3/8/8/8/8/8/8/4K2R w K - 0 1" the count for 'K' is 1, not 2.
int count_pieces(const char* placement, char piece) {
  int n = 0;
  for (const char* p = placement; *p && *p != ' '; ++p) n += *p == piece;
  return n;
}

TEST(Handicap, StartsAreLegalAndRemoveOneToFourPieces) {
  prepare_selfplay_engine();
  random_stream r;
  // The fixed seed gives the same 300 starts on each run, so a failure can be repeated.
  seed_random(&r, 7);
  bool white_only = false, black_only = false, both = false;
  for (int game = 0; game < 300; ++game) {
    char fen[128];
    handicap_fen(&r, fen, sizeof fen);
    ASSERT_EQ(set_position_from_fen(fen), 1) << fen;
    EXPECT_EQ(side_to_move, colour_white) << fen;
    // White is to move, so a black king in check would make the position illegal.
    EXPECT_FALSE(in_check(colour_black)) << fen;
    EXPECT_EQ(state_of_current_position(), rules_going) << fen;
    EXPECT_EQ(count_pieces(fen, 'K'), 1) << fen;
    EXPECT_EQ(count_pieces(fen, 'k'), 1) << fen;
    int white = 0, black = 0;
    for (const char* p = fen; *p != ' '; ++p) {
      white += *p >= 'A' && *p <= 'Z';
      black += *p >= 'a' && *p <= 'z';
    }
    // With 15 white and 14 black pieces left, 3 were removed and the game counts towards both.
    const int removed = 32 - white - black;
    EXPECT_GE(removed, 1) << fen;
    EXPECT_LE(removed, 4) << fen;
    white_only |= white < 16 && black == 16;
    black_only |= black < 16 && white == 16;
    both |= white < 16 && black < 16;
    // Castling rights only with the rook still on its square.
    const std::string text = fen;
    const std::string placement = text.substr(0, text.find(' '));
    // The castling field starts 3 characters after the first space, past the side letter and the
    // second space, and ends before the next space: with the first space at 40 and the next at 47,
    // the length is 47 - 40 - 3 = 4, as for "KQkq".
    const std::string rights = text.substr(text.find(' ') + 3, text.find(' ', text.find(' ') + 3) - text.find(' ') - 3);
    // FEN lists the eighth rank first, so white's home rank follows the last slash and black's
    // precedes the first.
    const std::string first_rank = placement.substr(placement.rfind('/') + 1);
    const std::string last_rank = placement.substr(0, placement.find('/'));
    // The equality works both ways: a missing corner rook must take its right away, and a rook
    // still there must keep it. A first rank of "1NBQKBNR" begins with '1', so 'Q' must be absent
    // and 'K' present.
    EXPECT_EQ(rights.find('K') != std::string::npos, first_rank.back() == 'R') << fen;
    EXPECT_EQ(rights.find('Q') != std::string::npos, first_rank.front() == 'R') << fen;
    EXPECT_EQ(rights.find('k') != std::string::npos, last_rank.back() == 'r') << fen;
    EXPECT_EQ(rights.find('q') != std::string::npos, last_rank.front() == 'r') << fen;
  }
  // Fails when the 300 starts never showed one of the three kinds: pieces taken from white only,
  // from black only, or from both.
  EXPECT_TRUE(white_only && black_only && both);
}

}  // namespace
