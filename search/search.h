// The principal-variation node searches (single-line and MultiPV), the
// quiescence search and the null move.
#pragma once
#include "board/board.h"
#include "eval/score.h"

int search_node(int alpha, int beta, int depth, int null_ok);

// The node search below the root of the MultiPV search: the node search with
// the MultiPV constants. multipv_lines_reported (1 at start) is the number
// of lines the MultiPV driver printed in its latest report; it chooses the
// extensions and reductions.
extern int multipv_lines_reported;
int multipv_search(int alpha, int beta, int depth, int null_ok);
int quiescence_search(int alpha, int beta, int level);
void make_null_move();
void unmake_null_move();
