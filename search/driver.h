// The single-line driver: root list and results, iterative deepening, the
// hint search and the final line.
#pragma once
#include <cstdint>

#include "board/board.h"
#include "search/control.h"
#include "search/time_plan.h"

struct root_move {
  packed_move move;
  int32_t score;
};
constexpr int root_list_size = 8192;

extern root_move root_moves[root_list_size];
extern int root_move_count;
// UCI only: the move and value searched at each position of the latest
// root pass.
extern packed_move root_result_moves[root_list_size];
extern int root_result_scores[root_list_size];
extern int root_in_check;
extern packed_move current_root_move;
extern int root_moves_left;

// Runs one search of the current position; the best move and the ponder
// move are left in pv_table[0][0] and [0][1] (0 when none). The best move
// is that of the last iteration that ran to its end; when none did, the
// best root move searched so far; when none came back, the table's, else
// the root move the search had taken up, else the first legal move.
void find_best_move();
// The hint of the console and xboard dialects: a one-second search with
// thinking output off (on again afterwards, as both dialects leave it) and
// the limits put back; returns the best move or no_move.
packed_move find_hint_move();
// Fills pv_table[0] from the transposition table, walking at most limit moves.
void rebuild_pv_from_tt(int limit);
// The final line of a search that completed no iteration: the table walk
// of limit moves, and when it finds nothing although the root has legal
// moves, fallback as the answer without a ponder move.
void settle_final_line(int limit, packed_move fallback);

int search_root(int alpha, int beta, int depth);
