// Move-ordering state of the searches (with the generator's tables) and the
// principal-variation table.
#pragma once
#include <cstdint>
#include "board/board.h"
#include "board/move_order.h"

extern int max_history;
extern int continuation_history[6][64][6][64];
extern packed_move pv_table[ply_table_size][ply_table_size];
extern int pv_length[ply_table_size];

// At the start of every search: the history divided by 8 with its running
// maximum cleared, and the killers and the mate killer zeroed.
void age_ordering_state();
