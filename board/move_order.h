// The tables the move generator scores quiet moves by: killers, the mate
// killer, the history and the countermoves. The search learns them; the
// generator only reads them.
#pragma once
#include "board/board.h"

extern int history_scores[64][64];
extern packed_move countermove_table[6][64];
extern packed_move killer_moves[2][ply_table_size];
extern packed_move mate_killer[ply_table_size];
