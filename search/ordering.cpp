#include "search/ordering.h"

int history_scores[64][64];
int max_history;
int continuation_history[6][64][6][64];
packed_move countermove_table[6][64];
packed_move killer_moves[2][256];
packed_move mate_killer[256];
packed_move pv_table[256][256];
int pv_length[256];
