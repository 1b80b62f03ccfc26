// What a search leaves for the front ends: in every legal position the best
// move is a legal move and the ponder move, when there is one, a legal reply;
// with no legal move the result is empty; and when the final walk of the
// transposition table finds nothing although legal moves exist, the answer
// is still a legal move.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "board/board.h"
#include "board/fen.h"
#include "board/makemove.h"
#include "board/movegen.h"
#include "board/movetext.h"
#include "eval/evaluate.h"
#include "front/reader.h"
#include "runtime/settings.h"
#include "search/driver.h"
#include "search/ordering.h"
#include "search/polling.h"
#include "search/tt.h"
#include "tests/support/engine_setup.h"

namespace {

// Checks the result row of the search that just ran in the current position.
void expect_legal_result(const std::string& where) {
  const std::vector<packed_move> legal = legal_moves();
  ASSERT_FALSE(legal.empty()) << where;
  const packed_move best = pv_table[0][0], reply = pv_table[0][1];
  ASSERT_TRUE(contains(legal, best)) << where << ": best move " << move_text(best) << " is not legal";
  EXPECT_GE(pv_length[0], 1) << where;
  if (reply == no_move) return;
  ASSERT_EQ(apply_move(best), 1);
  const std::vector<packed_move> replies = legal_moves();
  undo_move();
  EXPECT_TRUE(contains(replies, reply)) << where << ": ponder move " << move_text(reply) << " after " << move_text(best)
                                        << " is not legal";
}

// Searches the current position and checks the result and that the
// position is as it was.
void search_and_check(int depth, const std::string& where) {
  const std::string before = current_fen();
  const uint64_t key = hash_key;
  const int plies = game_ply;
  prepare_fixed_depth(depth);
  find_best_move();
  search_mode = 0;
  EXPECT_EQ(current_fen(), before) << where;
  EXPECT_EQ(hash_key, key) << where;
  EXPECT_EQ(game_ply, plies) << where;
  expect_legal_result(where);
}

// A small deterministic generator for the positions of the random games.
struct lcg {
  uint64_t state;
  uint32_t next() {
    state = state * 6364136223846793005ULL + 1442695040888963407ULL;
    return (uint32_t)(state >> 33);
  }
};

}  // namespace

TEST(SearchResult, BestAndPonderMovesAreLegalInSpecialPositions) {
  struct row {
    const char* fen;
    int depth;
  } const positions[] = {
      {"1rb2rk1/p4ppp/1p1qp1n1/3n2N1/2pP4/2P3P1/PPQ2PBP/R1B1R1K1 w - -", 8},
      {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", 7},  // castling both sides
      {"rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3", 7},         // en passant
      {"8/P1k5/8/8/8/8/5Kp1/8 w - - 0 1", 8},                                       // both promote
      {"4k3/8/8/8/8/8/4q3/4K3 w - - 0 1", 6},                                       // in check, one reply
      {"7k/5Q2/7K/8/8/8/8/6r1 b - - 0 1", 8},                                       // two moves avoid mate
      {"8/8/8/8/8/8/6k1/4K2R w K - 0 1", 6},                                        // castling in an ending
      {"k7/8/1QK5/8/8/8/8/8 w - - 0 1", 6},                                         // stalemate traps
  };
  for (int network = 0; network <= 1; ++network)
    for (const row& p : positions) {
      init_engine_for_tests();
      set_evaluation_mode(network);
      setup_fen(p.fen);
      search_and_check(network ? p.depth - 2 : p.depth, p.fen);
    }
  set_evaluation_mode(1);
}

// Positions of pseudo-random games, searched at depths 1 to 5 in turn.
TEST(SearchResult, BestAndPonderMovesAreLegalAlongRandomGames) {
  init_engine_for_tests();
  lcg random{20261231};
  int searched = 0;
  for (int game = 0; game < 6; ++game) {
    set_evaluation_mode(game & 1);
    setup_fen(start_position_fen);
    for (int move = 0; move < 100; ++move) {
      rebase_history();
      const std::vector<packed_move> legal = legal_moves();
      if (legal.empty()) break;
      if (move % 6 == 3) {
        search_and_check(1 + searched % 5, "game " + std::to_string(game) + " at " + current_fen());
        ++searched;
      }
      ASSERT_EQ(apply_move(legal[random.next() % legal.size()]), 1);
    }
  }
  EXPECT_GE(searched, 60);
  set_evaluation_mode(1);
}

TEST(SearchResult, NoLegalMoveGivesAnEmptyResult) {
  const char* const ends[] = {
      "R5k1/5ppp/8/8/8/8/8/6K1 b - - 0 1",  // checkmated
      "k7/8/1QK5/8/8/8/8/8 b - - 0 1",      // stalemated
  };
  for (const char* fen : ends) {
    setup_fen(fen);
    pv_table[0][0] = pv_table[0][1] = 0x1234;
    pv_length[0] = 5;
    prepare_fixed_depth(6);
    find_best_move();
    search_mode = 0;
    EXPECT_EQ(root_move_count, 0) << fen;
    EXPECT_EQ(pv_table[0][0], no_move) << fen;
    EXPECT_EQ(pv_table[0][1], no_move) << fen;
    EXPECT_EQ(pv_length[0], 0) << fen;
  }
}

// With a depth limit of 0 no iteration runs and the answer is the table's
// line for the root: empty on a fresh table, so the first legal move is
// answered; after a search of the position, that search's line.
TEST(SearchResult, DepthZeroAnswersTheTableLineOrTheFirstLegalMove) {
  setup_fen("r1bqk2r/pppp1ppp/2n5/2b1p3/2B1n3/2N2N2/PPPP1PPP/R1BQK2R w KQkq - 0 1");
  prepare_fixed_depth(0);
  find_best_move();
  EXPECT_EQ(node_count, 0u);
  expect_legal_result("fresh table");
  EXPECT_EQ(pv_table[0][0], legal_moves()[0]);
  EXPECT_EQ(pv_table[0][1], no_move);

  prepare_fixed_depth(8);
  find_best_move();
  const packed_move searched_best = pv_table[0][0];
  const packed_move searched_reply = pv_table[0][1];
  prepare_fixed_depth(0);
  find_best_move();
  search_mode = 0;
  EXPECT_EQ(pv_table[0][0], searched_best);
  EXPECT_EQ(pv_table[0][1], searched_reply);
  expect_legal_result("table of an earlier search");
}

// A stop that arrives before the first iteration could finish leaves no
// completed iteration and an empty table: the answer is still legal.
TEST(SearchResult, StopBeforeTheFirstIterationStillAnswersALegalMove) {
  setup_fen("1rb2rk1/p4ppp/1p1qp1n1/3n2N1/2pP4/2P3P1/PPQ2PBP/R1B1R1K1 w - -");
  prepare_fixed_depth(20);
  protocol_mode = 2;
  stop_request = 1;
  find_best_move();
  protocol_mode = 0;
  search_mode = 0;
  EXPECT_EQ(stop_search, 1);
  EXPECT_EQ(stop_request, 0);
  EXPECT_EQ(iteration_depth, 1);
  expect_legal_result("stopped at once");
}

// The final walk comes out empty when the root's table entry is gone; the
// driver then answers the best move of the last completed iteration.
TEST(SearchResult, EmptyFinalWalkFallsBackToTheLastCompletedBestMove) {
  setup_fen("2r2rk1/1bq1bppp/p2ppn2/1p6/3NP3/1BN1B3/PPP2PPP/2RQ1RK1 w - -");
  prepare_fixed_depth(7);
  find_best_move();
  search_mode = 0;
  const packed_move completed = pv_table[0][0];
  ASSERT_NE(completed, no_move);

  // The table intact: its line is the answer, the fallback is not used.
  const packed_move other = legal_moves().back() == completed ? legal_moves().front() : legal_moves().back();
  settle_final_line(13, other);
  EXPECT_EQ(pv_table[0][0], completed);
  EXPECT_GE(pv_length[0], 2);

  // The table emptied between the last iteration and the walk.
  clear_hash_tables();
  rebuild_pv_from_tt(13);
  EXPECT_EQ(pv_length[0], 0);
  EXPECT_EQ(pv_table[0][0], no_move);
  settle_final_line(13, completed);
  EXPECT_EQ(pv_table[0][0], completed);
  EXPECT_EQ(pv_table[0][1], no_move);
  EXPECT_EQ(pv_length[0], 1);
  expect_legal_result("after an empty walk");
}

TEST(SearchResult, EmptyFinalWalkWithoutLegalMovesStaysEmpty) {
  setup_fen("R5k1/5ppp/8/8/8/8/8/6K1 b - - 0 1");
  root_move_count = 0;
  clear_hash_tables();
  settle_final_line(10, 0x1234);
  EXPECT_EQ(pv_table[0][0], no_move);
  EXPECT_EQ(pv_length[0], 0);
}

// The walk plays only moves the generator makes in the position: a table
// word that names the side's own piece but is no move of this position
// ends the line instead of reaching apply_move.
TEST(SearchResult, TableWalkRefusesMovesTheGeneratorDoesNotMake) {
  setup_fen("4k3/8/8/8/8/8/8/R3K3 w Q - 0 1");
  const int a1 = 56, a8 = 0, e1 = 60, h1 = 63;
  struct row {
    const char* what;
    packed_move move;
  } const words[] = {
      {"a rook move with the castling flag", make_move_word(a1, a8, 0, move_castle)},
      {"a king move of three squares", make_move_word(e1, h1, 0, 0)},
      {"a rook move with the capture flag onto an empty square", make_move_word(a1, a1 - 8, 0, move_capture)},
      {"a rook move with a promotion piece", make_move_word(a1, a1 - 16, 4, move_promotion)},
  };
  for (const row& w : words) {
    clear_hash_tables();
    tt_store(bound_exact, search_counter, 6, 50, w.move);
    rebuild_pv_from_tt(10);
    EXPECT_EQ(pv_length[0], 0) << w.what;
    EXPECT_EQ(pv_table[0][0], no_move) << w.what;
    EXPECT_EQ(current_fen(), "4k3/8/8/8/8/8/8/R3K3 w Q - 0 1") << w.what;
  }
  // The same square pair with the generator's own word is walked.
  clear_hash_tables();
  const packed_move real = find_move("a1a7");
  ASSERT_NE(real, no_move);
  tt_store(bound_exact, search_counter, 6, 50, real);
  rebuild_pv_from_tt(10);
  EXPECT_EQ(pv_length[0], 1);
  EXPECT_EQ(pv_table[0][0], real);
}

namespace {

// A console search of the position, with thinking lines, from the state of
// a fresh engine; its own poll stops it at the first poll from stop_at
// nodes on. Returns the thinking lines.
uint64_t stop_at_nodes;
void stop_at_node_count() {
  if (node_count >= stop_at_nodes) stop_search = 1;
}

std::vector<std::string> search_stopped_at(const char* fen, int depth, uint64_t stop_at) {
  init_engine_for_tests();
  set_evaluation_mode(0);
  reset_learned_search_state();
  setup_fen(fen);
  clear_hash_tables();
  void (*const saved)() = dialect_input_poll[0];
  dialect_input_poll[0] = stop_at_node_count;
  stop_at_nodes = stop_at;
  protocol_mode = 0;
  post_thinking = 1;
  search_mode = 3;  // no soft stop, and a poll every 1024 nodes
  time_budget_ms = no_time_limit;
  max_search_depth = depth;
  testing::internal::CaptureStdout();
  find_best_move();
  const std::string out = testing::internal::GetCapturedStdout();
  dialect_input_poll[0] = saved;
  post_thinking = 0;
  search_mode = 0;
  set_evaluation_mode(1);
  std::vector<std::string> lines;
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// A console thinking line: depth, bound mark, nodes and first move.
struct thinking_line {
  int depth;
  char mark;
  unsigned long long nodes;
  std::string move;
};
bool read_thinking_line(const std::string& text, thinking_line* out) {
  char move[8] = {};
  int score;
  if (std::sscanf(text.c_str(), "%3d%c %llu %d %7s", &out->depth, &out->mark, &out->nodes, &score, move) != 5)
    return false;
  out->move = move;
  return true;
}

}  // namespace

// Stopped anywhere in the iteration after the last completed one, also
// while it searches again after an aspiration failure whose pass put
// another move first, the search answers the completed iteration's best
// move.
TEST(SearchResult, StopInALaterIterationAnswersTheLastCompletedOne) {
  const char* const fen = "1rb2rk1/p4ppp/1p1qp1n1/3n2N1/2pP4/2P3P1/PPQ2PBP/R1B1R1K1 w - - 0 1";
  // The whole search: the first iteration from 5 on that fails with
  // another move first than the iteration before.
  std::vector<thinking_line> lines;
  for (const std::string& text : search_stopped_at(fen, 12, UINT64_MAX)) {
    thinking_line l;
    if (read_thinking_line(text, &l)) lines.push_back(l);
  }
  thinking_line completed = {}, failed = {};
  for (size_t i = 0; i < lines.size() && failed.depth == 0; ++i)
    if (lines[i].mark == ' ') completed = lines[i];
    else if (lines[i].depth >= 5 && lines[i].move != completed.move) failed = lines[i];
  ASSERT_GT(failed.depth, 0) << "the position no longer shows an aspiration failure with another move";
  ASSERT_EQ(completed.depth, failed.depth - 1);
  unsigned long long next_done = 0;
  for (const thinking_line& l : lines)
    if (l.depth == failed.depth && l.mark == ' ') next_done = l.nodes;
  ASSERT_GT(next_done, failed.nodes);

  int stopped = 0;
  for (int i = 0; i < 40; ++i) {
    const uint64_t at = completed.nodes + (next_done - completed.nodes) * i / 40;
    const std::vector<std::string> out = search_stopped_at(fen, failed.depth, at);
    if (!stop_search) continue;
    ++stopped;
    EXPECT_EQ(move_text(pv_table[0][0]), completed.move) << "stopped at " << at << " nodes";
    expect_legal_result("stopped at " + std::to_string(at) + " nodes");
    // The last line shown names the answer.
    thinking_line last = {};
    for (const std::string& text : out) read_thinking_line(text, &last);
    EXPECT_EQ(last.move, completed.move) << "stopped at " << at << " nodes";
  }
  EXPECT_GE(stopped, 30);
}
