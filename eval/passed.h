// Passed pawns: their value from rank, king distances, a free path, the
// pawn race against a bare king and own rooks behind them. Computed at every
// evaluation, because it depends on pieces and kings.
#pragma once

// Both write *mg and *eg; isolated is 1 when the pawn is also isolated.
void eval_white_passed_pawn(int square, int* mg, int* eg, int isolated);
void eval_black_passed_pawn(int square, int* mg, int* eg, int isolated);
