#include "search/ordering.h"

int max_history;
int continuation_history[6][64][6][64];
packed_move pv_table[256][256];
int pv_length[256];
