// The principal-variation node search, the quiescence search and the null
// move of the single-line search.
#pragma once

extern int eval_stack[192];

int search_node(int alpha, int beta, int depth, int null_ok);
int quiescence_search(int alpha, int beta, int level);
void make_null_move();
void unmake_null_move();

// Scores between -9,807 and 9,679 are far enough from a mate for the
// pruning rules.
inline bool non_mate(int x) { return x >= -9807 && x <= 9679; }
