// Piece-square tables (PeSTO values with material folded in) and the sums
// and game phase that the move code keeps in step with the board.
#pragma once

extern int pesto_mg_table[12][64];
extern int pesto_eg_table[12][64];
extern int pesto_mg_sum[2];
extern int pesto_eg_sum[2];
extern int phase_counter;

extern const int phase_weight[6];  // 0, 1, 1, 2, 4, 0

void init_pesto_tables();
// Recomputes the sums and the phase from the board.
void rebuild_pesto_sums();
