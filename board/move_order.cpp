/*
 * Zero-initialised storage for the ordering tables; a zero entry equals no_move.
 */
#include "board/move_order.h"

int history_scores[64][64];
packed_move countermove_table[6][64];
packed_move killer_moves[2][ply_table_size];
packed_move mate_killer[ply_table_size];
