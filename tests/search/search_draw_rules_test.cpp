// Repetitions and the fifty-move rule inside the search: a position seen
// before since the last capture or pawn move (and since the last set-up)
// scores 0 before the table is asked, and so does a node reached with the
// fifty-move counter above 99 (unless it is checkmated), storing nothing.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "board/board.h"
#include "board/fen.h"
#include "board/makemove.h"
#include "board/movegen.h"
#include "board/movetext.h"
#include "eval/evaluate.h"
#include "runtime/settings.h"
#include "search/driver.h"
#include "search/ordering.h"
#include "search/search.h"
#include "search/tt.h"
#include "tests/support/engine_setup.h"

namespace {

void play_all(std::initializer_list<const char*> moves) {
  for (const char* m : moves) ASSERT_EQ(play(m), 1) << m;
}

int root_score_of(packed_move m) {
  for (int i = 0; i < root_move_count; ++i)
    if (root_moves[i].move == m) return root_moves[i].score;
  return -20000;
}

const char* const queen_down = "q3k3/8/8/8/8/8/8/4K1N1 w - - 0 1";

}  // namespace

// The repetition test comes before the table: a position that occurred
// before answers 0 at once, even with a table entry that would answer.
TEST(SearchDrawRules, RepeatedPositionScoresZeroBeforeTheTable) {
  setup_fen(start_position_fen);
  play_all({"g1f3", "g8f6", "f3g1", "f6g8"});  // the start position again
  ASSERT_EQ(has_repetition(), 1);
  tt_store(bound_exact, search_counter, 12, 321, find_move("e2e4"));
  for (int null_window = 0; null_window <= 1; ++null_window) {
    prepare_node_search();
    const int alpha = null_window ? 99 : -10000, beta = null_window ? 100 : 10000;
    EXPECT_EQ(search_node(alpha, beta, 6, 1), 0) << "window " << alpha << " " << beta;
    EXPECT_EQ(node_count, 1u) << "no move is searched";
  }
  // One ply further the position is new: the table answers (an exact entry
  // in a null-window node).
  ASSERT_EQ(play("e2e4"), 1);
  ASSERT_EQ(has_repetition(), 0);
  prepare_node_search();
  tt_store(bound_exact, search_counter, 12, 321, no_move);
  EXPECT_EQ(search_node(99, 100, 6, 1), 321);
}

// Inside a search a move back into a position of the game history is a
// draw: a queen down, the knight's return to f3 repeats the position after
// the first Nf3 and scores 0, better than every other move.
TEST(SearchDrawRules, RepetitionWithTheGameHistoryIsFoundAsADraw) {
  for (int network = 0; network <= 1; ++network) {
    set_evaluation_mode(network);
    setup_fen(queen_down);
    play_all({"g1f3", "e8d8", "f3g1", "d8e8"});
    search_fixed_depth(6);
    EXPECT_EQ(move_text(pv_table[0][0]), "g1f3") << "network " << network;
    EXPECT_EQ(root_score_of(pv_table[0][0]), 0) << "network " << network;
  }
  // Set up afresh, the same position has no history to repeat: the quick
  // evaluation sees the queen.
  set_evaluation_mode(0);
  setup_fen(queen_down);
  search_fixed_depth(6);
  EXPECT_LT(root_score_of(pv_table[0][0]), -500);
  set_evaluation_mode(1);
}

// Records from before the last set-up belong to no game of this position:
// the test never reads them, even when the half-move clock reaches back
// past the set-up.
TEST(SearchDrawRules, HistoryBeforeTheSetUpIsNotARepetition) {
  setup_fen(queen_down);
  play_all({"g1f3", "e8d8", "f3g1", "d8e8", "g1f3", "e8d8"});
  // The same positions set up again, with move numbers that put the game's
  // records below the new history start and a clock that covers them.
  setup_fen("q3k3/8/8/8/8/8/8/4K1N1 w - - 40 4");
  ASSERT_EQ(game_ply, 6);
  ASSERT_EQ(has_repetition(), 0);
  play_all({"g1f3"});
  EXPECT_EQ(has_repetition(), 0) << "the key after g1f3 sits in a record of the earlier game";
  prepare_node_search();
  EXPECT_NE(search_node(-10000, 10000, 3, 1), 0);
}

// A capture or pawn move starts the scan afresh: with the counter at 0
// nothing is a repetition, and the null move (which clears the counter)
// does not see one either.
TEST(SearchDrawRules, CounterZeroMeansNoRepetition) {
  setup_fen(start_position_fen);
  play_all({"g1f3", "g8f6", "f3g1", "f6g8"});
  ASSERT_EQ(has_repetition(), 1);
  prepare_node_search();
  make_null_move();
  EXPECT_EQ(fifty_counter, 0);
  EXPECT_EQ(has_repetition(), 0);
  unmake_null_move();
  EXPECT_EQ(fifty_counter, 4);
  EXPECT_EQ(has_repetition(), 1);
}

// With the counter above 99 a node is a draw before its table entry, its
// pruning or its moves can answer, and it stores nothing, unless the side
// to move is checkmated: a mate given with the hundredth half-move still
// counts. Below 100 the usual scores stand.
TEST(SearchDrawRules, FiftyMoveCounterAboveNinetyNineScoresZeroUnlessMated) {
  struct row {
    const char* what;
    const char* fen;
    int score;  // window (-10000, 10000), depth 2, at the root ply
    bool stored;
  } const rows[] = {
      {"checkmated at 99", "R5k1/5ppp/8/8/8/8/8/6K1 b - - 99 80", -10000, true},
      {"checkmated at 100", "R5k1/5ppp/8/8/8/8/8/6K1 b - - 100 80", -10000, true},
      {"in check with a move at 100", "R5k1/5p1p/8/8/8/8/8/6K1 b - - 100 80", 0, false},
      {"stalemated at 99", "k7/8/1QK5/8/8/8/8/8 b - - 99 80", 0, true},
      {"stalemated at 100", "k7/8/1QK5/8/8/8/8/8 b - - 100 80", 0, false},
      {"mate in one to give at 98", "6k1/5ppp/8/8/8/8/8/R5K1 w - - 98 80", 9999, true},
      {"mate in one to give at 100", "6k1/5ppp/8/8/8/8/8/R5K1 w - - 100 80", 0, false},
      // Ra8 mates with the hundredth half-move.
      {"mate in one to give at 99", "6k1/5ppp/8/8/8/8/7P/R5K1 w - - 99 80", 9999, true},
  };
  for (const row& r : rows) {
    setup_fen(r.fen);
    prepare_node_search();
    EXPECT_EQ(search_node(-10000, 10000, 2, 1), r.score) << r.what;
    int bound = -1, depth = 0;
    packed_move move = no_move;
    EXPECT_EQ(tt_probe(&bound, 1, &depth, &move) != no_score, r.stored) << r.what;
  }
  // A table entry that would answer the node does not hide the draw.
  setup_fen("6k1/5ppp/8/8/8/8/8/R5K1 w - - 100 80");
  tt_store(bound_exact, search_counter, 12, 321, find_move("a1a8"));
  prepare_node_search();
  EXPECT_EQ(search_node(99, 100, 6, 1), 0);
  EXPECT_EQ(node_count, 1u) << "no move is searched";
}

// Every quiet move here gives the hundredth half-move and draws, while the
// captures and pawn moves keep a lost game (about six pawns down): the
// search must find the draw, at every depth from 2 on, with either
// evaluation.
TEST(SearchDrawRules, QuietMoveOnTheHundredthHalfMoveDraws) {
  const char* const fen = "2n4k/2b4r/2pp1q1N/N1PPpp1r/pp2PP1p/PP2n1pP/3R2PR/3b1KB1 w - - 99 201";
  for (int network = 0; network <= 1; ++network) {
    set_evaluation_mode(network);
    for (int depth = 2; depth <= 8; depth += 3) {
      setup_fen(fen);
      search_fixed_depth(depth);
      const packed_move best = pv_table[0][0];
      EXPECT_EQ(root_score_of(best), 0) << "network " << network << ", depth " << depth << ": " << move_text(best);
      EXPECT_EQ(move_flags(best) & move_capture, 0) << move_text(best);
    }
  }
  set_evaluation_mode(1);
}
