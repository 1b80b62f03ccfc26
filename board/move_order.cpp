#include "board/move_order.h"

int history_scores[64][64];
packed_move countermove_table[6][64];
packed_move killer_moves[2][256];
packed_move mate_killer[256];
