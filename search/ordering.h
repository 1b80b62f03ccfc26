// Move-ordering state of the searches and the principal-variation table.
#pragma once
#include <cstdint>
#include "board/board.h"

extern int history_scores[64][64];
extern int max_history;
extern int continuation_history[6][64][6][64];
extern packed_move countermove_table[6][64];
extern packed_move killer_moves[2][256];
extern packed_move mate_killer[256];
extern packed_move pv_table[256][256];
extern int pv_length[256];
