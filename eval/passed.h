// Passed pawns: their value from rank, king distances, a free path, the
// pawn race against a bare king and own rooks behind them. Computed at every
// evaluation, because it depends on pieces and kings.
#pragma once

// By the pawn's rank counted from its own side, 0 = first rank; the pawn
// structure's candidate bonus reads it too.
extern const int passed_rank_factor[8];

// Both write *mg and *eg; isolated is 1 when the pawn is also isolated.
void eval_white_passed_pawn(int square, int* mg, int* eg, int isolated);
void eval_black_passed_pawn(int square, int* mg, int* eg, int isolated);
