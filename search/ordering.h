// Move-ordering state of the searches (with the generator's tables) and the
// principal-variation table.
#pragma once
#include <cstdint>
#include "board/board.h"
#include "board/move_order.h"

extern int max_history;
extern int continuation_history[6][64][6][64];
extern packed_move pv_table[256][256];
extern int pv_length[256];
