// The search stays inside its tables whatever the position: 192 plies, the
// 8,192-entry move stack, the 1,024 history records and accumulators. A
// position set up at a high move number, a long game re-based as the front
// ends do it, and a search that starts deep in the move stack all give a
// legal answer and leave the board as it was. (The sanitizer build of CI
// runs these too, where any write past a table fails the test.)
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "board/board.h"
#include "board/fen.h"
#include "board/makemove.h"
#include "board/movegen.h"
#include "eval/evaluate.h"
#include "runtime/settings.h"
#include "nn/accumulator.h"
#include "search/driver.h"
#include "search/ordering.h"
#include "search/search.h"
#include "tests/support/engine_setup.h"

namespace {

int accumulator_depth() { return (int)(current_accumulator - accumulator_stack); }

// A fixed-depth search of the current position, checked for a legal answer,
// a full root list (no move refused for want of room) and an unchanged board.
void search_and_check(int depth, const std::string& where) {
  const std::vector<packed_move> legal = legal_moves();
  const std::string fen = current_fen();
  const int plies = game_ply, accumulators = accumulator_depth();
  protocol_mode = 0;
  post_thinking = 0;
  search_mode = 1;
  time_budget_ms = no_time_limit;
  max_search_depth = depth;
  find_best_move();
  search_mode = 0;
  EXPECT_EQ(root_move_count, (int)legal.size()) << where;
  if (!legal.empty()) {
    EXPECT_TRUE(contains(legal, pv_table[0][0])) << where;
  }
  EXPECT_EQ(current_fen(), fen) << where;
  EXPECT_EQ(game_ply, plies) << where;
  EXPECT_EQ(accumulator_depth(), accumulators) << where;
  EXPECT_EQ(ply, 0) << where;
}

}  // namespace

// Move numbers around the highest history ply a set-up keeps, and far
// beyond it: the history starts where a search of 192 plies still fits.
TEST(SearchBounds, PositionSetUpAtAHighMoveNumber) {
  const char* const fens[] = {
      "r1bq1rk1/pp1n1ppp/2p1pn2/8/2BP4/2N1PN2/PP3PPP/R1BQ1RK1 w - - 0 400",
      "r1bq1rk1/pp1n1ppp/2p1pn2/8/2BP4/2N1PN2/PP3PPP/R1BQ1RK1 w - - 0 416",
      "r1bq1rk1/pp1n1ppp/2p1pn2/8/2BP4/2N1PN2/PP3PPP/R1BQ1RK1 b - - 0 416",
      "r1bq1rk1/pp1n1ppp/2p1pn2/8/2BP4/2N1PN2/PP3PPP/R1BQ1RK1 w - - 0 417",
      "8/8/4k3/8/2p5/8/4KP2/8 w - - 99 9999",
      "r1bq1rk1/pp1n1ppp/2p1pn2/8/2BP4/2N1PN2/PP3PPP/R1BQ1RK1 b - - 100 99999999",
  };
  for (int network = 0; network <= 1; ++network) {
    set_evaluation_mode(network);
    for (const char* fen : fens) {
      setup_fen(fen);
      EXPECT_LE(game_ply + max_ply + 1, undo_stack_size) << fen;
      search_and_check(network ? 6 : 9, fen);
    }
  }
  set_evaluation_mode(1);
}

// A game far longer than the history holds: 1,400 plies of knights going
// back and forth (no capture, no pawn move, so the repetition scan reaches
// back as far as the re-based history keeps), searched along the way and at
// the end, with rebase_history() before every move and search.
TEST(SearchBounds, LongGameRebasedBeforeEachMoveAndSearch) {
  set_evaluation_mode(1);
  setup_fen("r1bqkb1r/pppppppp/2n2n2/8/8/2N2N2/PPPPPPPP/R1BQKB1R w KQkq - 0 1");
  const char* const cycle[8] = {"c3b1", "c6b8", "b1c3", "b8c6", "f3g1", "f6g8", "g1f3", "g8f6"};
  for (int i = 0; i < 1400; ++i) {
    rebase_history();
    if (i % 350 == 175) search_and_check(7, "ply " + std::to_string(i));
    ASSERT_EQ(play(cycle[i % 8]), 1) << "ply " << i;
  }
  rebase_history();
  EXPECT_EQ(game_ply + history_ply_offset, 1400);
  EXPECT_LE(game_ply + max_ply + 1, undo_stack_size);
  EXPECT_LE(accumulator_depth() + max_ply + 1, accumulator_stack_size);
  EXPECT_EQ(has_repetition(), 1) << "the cycle's earlier positions are still in the history";
  search_and_check(8, "after 1,400 plies");
  EXPECT_EQ(pv_table[0][0] != no_move, true);
}

// The same with a game of pseudo-random moves (captures and pawn moves
// included), with either evaluation, until it ends or passes 1,100 plies.
TEST(SearchBounds, LongRandomGameRebasedBeforeEachMoveAndSearch) {
  uint64_t state = 77;
  for (int network = 0; network <= 1; ++network) {
    set_evaluation_mode(network);
    setup_fen(start_position_fen);
    int played = 0;
    for (; played < 1100; ++played) {
      rebase_history();
      const std::vector<packed_move> legal = legal_moves();
      if (legal.empty()) break;
      if (played % 150 == 149) search_and_check(5, "ply " + std::to_string(played));
      state = state * 6364136223846793005ULL + 1442695040888963407ULL;
      ASSERT_EQ(apply_move(legal[(state >> 33) % legal.size()]), 1);
    }
    rebase_history();
    search_and_check(6, "end of the random game");
    EXPECT_EQ(game_ply + history_ply_offset, played);
  }
  set_evaluation_mode(1);
}

// A search that starts at ply 180 with the move stack nearly full runs into
// the 192-ply limit and the end of the move stack on most lines; it must
// return with everything restored.
TEST(SearchBounds, SearchDeepInTheMoveStackAndNearTheLastPly) {
  for (int network = 0; network <= 1; ++network) {
    set_evaluation_mode(network);
    setup_fen("r1bq1rk1/pp1n1ppp/2p1pn2/8/2BP4/2N1PN2/PP3PPP/R1BQ1RK1 w - - 0 1");
    const std::string fen = current_fen();
    const uint64_t key = hash_key;
    const int plies = game_ply, accumulators = accumulator_depth();
    for (int start_ply : {180, 188, 191}) {
      prepare_node_search(start_ply);
      ply_move_start[start_ply] = move_stack_size - 300;
      const int score = search_node(-10000, 10000, 11, 1);
      EXPECT_GT(score, -10000) << "start ply " << start_ply;
      EXPECT_LT(score, 10000) << "start ply " << start_ply;
      EXPECT_EQ(ply, start_ply);
      EXPECT_LE(seldepth, max_ply) << "start ply " << start_ply;
      EXPECT_LE(ply_move_start[max_ply], move_stack_size);
      EXPECT_EQ(current_fen(), fen);
      EXPECT_EQ(hash_key, key);
      EXPECT_EQ(game_ply, plies);
      EXPECT_EQ(accumulator_depth(), accumulators);
    }
    search_mode = 0;
    ply = 0;
    ply_move_start[0] = 0;
  }
  set_evaluation_mode(1);
}
