/*
 * Searches two fixed sets of positions, five for measuring speed and 25 shown with their boards,
 * and announces a game that has just ended. Both runs copy current_limits first, set limits of
 * their own, search in search_normal, and finish in search_idle with the copy put back. The board
 * is not restored: it keeps the last position searched. The result check is independent of them:
 * the console calls it after a move has been applied, and it tries moves on the live board,
 * undoing the one that succeeds.
 */
#include "front/bench.h"

#include <cstdint>

#include "board/attack.h"
#include "board/fen.h"
#include "board/makemove.h"
#include "board/movegen.h"
#include "front/board_display.h"
#include "runtime/output.h"
#include "platform/platform.h"
#include "search/driver.h"
#include "search/position_setup.h"

// The length 5 also stands in the header and as the loop bound in run_bench; change all three
// together.
const char* const bench_positions[5] = {
    "1rb2rk1/p4ppp/1p1qp1n1/3n2N1/2pP4/2P3P1/PPQ2PBP/R1B1R1K1 w - -",
    "r1bq1rk1/pp3ppp/2n1pn2/2bp4/2P5/2N1PN2/PP1B1PPP/R2QKB1R w KQ -",
    "2r2rk1/1bq1bppp/p2ppn2/1p6/3NP3/1BN1B3/PPP2PPP/2RQ1RK1 w - -",
    "r1bq1rk1/pp1n1ppp/2p1pn2/8/2BP4/2N1PN2/PP3PPP/R1BQ1RK1 w - -",
    "r2q1rk1/pp2bppp/2n1pn2/2bp4/2P5/2N1PN2/PP1B1PPP/R2QKB1R w KQ -",
};

const char* const test_positions[25] = {
    "5rk1/1p6/q2P3p/2p2rp1/p1nbQ3/P1N3BP/1PR1B1P1/4K3 b - -",
    "4r1k1/1pq2p1p/2p2npb/2N5/1PPQn1P1/7P/6B1/B2R2K1 b - -",
    "2q1r2k/5R1p/pp1B2pN/2p1P3/1n1b4/3P2Q1/1P4K1/8 w - -",
    "6rk/7p/Q2R1p2/1p2n3/4b3/1P4NP/P1P2PPK/2q5 b - -",
    "2k1r2r/ppn3pq/b7/5p2/5Qn1/2N1B1P1/1P3PB1/2RR2K1 w - -",
    "2k4r/pp3ppp/2p2n2/5PBb/P3P3/2Nr3P/1PB2bP1/R3R2K b - -",
    "r5k1/pq2pn2/3pN1pp/n2P4/1rp1PQ2/1P3PP1/PN4K1/2R4R w - -",
    "3r1r2/p4pk1/bp2p1P1/4P2p/Pq1N1P2/2p4Q/2P3P1/3RK2R w - -",
    "rr4k1/2q2ppp/p1b1p3/2b1pPPN/1p2P1R1/3B3Q/PPP4P/1K1R4 w - -",
    "2r1qrk1/3n3p/b3pPp1/4P3/1pp1nBN1/pP4PQ/P1P2PK1/3RR3 w - -",
    "4rrk1/1b3p1p/pp2p1p1/2qnN1Pn/3N1P2/2P4R/PPB1Q2P/5RK1 w - -",
    "6k1/pp3p1p/3b3r/3p3q/P2n2p1/1P1Pp1P1/1N2P1QP/2R2RK1 b - -",
    "4r3/pbrq1p1k/1p3Bpp/3pPn2/5PQ1/P6R/1P4PP/1B3RK1 w - -",
    "r1r3k1/1p1b1nq1/6p1/pN1p4/P2Np2R/1P2P3/1Q3PP1/1K5R w - -",
    "r2q1rk1/pb2Bppp/4p3/1p6/2pnP1n1/6N1/PPPN2PP/R1Q1RBK1 b - -",
    "6k1/5qp1/pN5p/3pRp2/3QnP2/2r4P/r5P1/6RK b - -",
    "2b2rk1/pp2R1bp/1qpp2p1/6N1/2P2PP1/3Q1B2/PP4PK/8 w - -",
    "1q3rnk/5p2/3p1P1p/p3n3/Np1r2P1/1P1B4/1PP4Q/1K1R3R w - -",
    "3r3k/p5qp/bp2B1p1/n2P1p2/5N2/Q1R5/P4PPP/6K1 w - -",
    "r4qk1/1b3rpp/1pn1p3/p1b5/2P5/2NQ1N2/PP2BPPP/3R1RK1 b - -",
    "4k3/pp2pp2/4n1p1/3RP1P1/2r1N3/P1P5/1P2q3/1K5Q w - -",
    "5rk1/5pp1/3b4/1pp2qB1/4R2Q/1BPn4/1P3PPP/6K1 b - -",
    "3r2k1/p1rq1pp1/1pR1p2p/8/Q2P4/4P3/P4PPP/2R3K1 b - -",
    "1q4r1/3Q1Npk/p6p/1p5N/8/7P/Pn3PP1/6K1 w - -",
    "5k2/1pp2b1p/2p5/r3PPR1/pr6/2N5/1PP4P/2KR4 w - -",
};

void run_bench() {
  const search_limits saved = current_limits;
  time_budget_ms = no_time_limit;
  max_search_depth = 20;
  search_mode = search_normal;
  ponder_now = 0;
  print_direct("=== BENCH START ===\n\n");
  uint32_t total_time = 0;
  uint64_t total_nodes = 0;
  for (int n = 0; n < 5; ++n) {
    print_direct("Position %d:\n", n + 1);
    set_up_position(bench_positions[n]);
    node_count = 0;
    find_best_move();
    // The difference is kept modulo 2^32, so it stays right when the low 32 bits of the
    // millisecond clock wrap during a search.
    const uint32_t elapsed = (uint32_t)now_ms() - search_start_ms;
    // A search under 1 ms (a book move) shows its speed as 0.
    const uint64_t nps = elapsed ? (uint64_t)(1000.0 * (double)node_count / elapsed) : 0;
    print_direct("  Time: %u ms\n", elapsed);
    print_direct("  Nodes: %llu\n", (unsigned long long)node_count);
    print_direct("  NPS: %llu\n\n", (unsigned long long)nps);
    total_time += elapsed;
    total_nodes += node_count;
  }
  print_direct("=== BENCH RESULT ===\n");
  print_direct("Total time: %u ms\n", total_time);
  print_direct("Total nodes: %llu\n", (unsigned long long)total_nodes);
  // Total nodes over total time, not the mean of the five speeds: 1,000,000 nodes in 1,000 ms and
  // 100,000 in 500 ms give 733,333, where the mean would be 600,000.
  print_direct("Total NPS: %llu\n\n", (unsigned long long)(total_time ? total_nodes * 1000 / total_time : 0));
  search_mode = search_idle;
  current_limits = saved;
}

void run_test_suite() {
  const search_limits saved = current_limits;
  // The budget holds for each position, so the 25 searches take up to about 250 seconds together.
  time_budget_ms = 10000;
  max_search_depth = max_depth;
  search_mode = search_normal;
  ponder_now = 0;
  for (const char* fen : test_positions) {
    set_up_position(fen);
    display_board();
    find_best_move();
    print_direct("\n");
  }
  search_mode = search_idle;
  current_limits = saved;
}

void report_game_result() {
  // The loop below reads the move list of ply 0, so the moves must be generated at that ply.
  ply = 0;
  generate_moves();
  bool legal = false;
  // Generated moves may still turn out illegal; the result of apply_move decides. One legal move
  // is enough, so the loop ends at the first and takes it back.
  for (int i = ply_move_start[0]; i < ply_move_start[1] && !legal; ++i)
    if (apply_move(move_stack[i].move)) {
      legal = true;
      undo_move();
    }
  if (!legal) {
    // The side to move is the one without a move: if Black is in check here, White has mated and
    // the result is 1-0.
    if (in_check(side_to_move))
      print_and_log(2, side_to_move == colour_white ? "0-1 {Black mates}\n" : "1-0 {White mates}\n");
    else print_and_log(2, "1/2-1/2 {Stalemate}\n");
    return;
  }
  // Reached only when a legal move exists, so a mate on the move that brings the counter to 100 is
  // announced as mate, not as a draw. At counter 0 neither draw can apply.
  if (fifty_counter > 0) {
    if (count_repetitions() == 2) print_and_log(2, "1/2-1/2 {Draw by repetition}\n");
    else if (fifty_counter >= 100) print_and_log(2, "1/2-1/2 {Draw by fifty move rule}\n");
  }
}
