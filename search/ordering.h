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
// The static evaluation of each ply of the current line, in the node
// search and in the MultiPV node search.
extern int eval_stack[max_ply];
extern int multipv_eval_stack[max_ply];

// At the start of every search: the history divided by 8 with its running
// maximum cleared, and the killers and the mate killer zeroed.
void age_ordering_state();

// What a clear of the hash tables forgets with them: the countermoves and
// the continuation history.
void clear_move_memory();

// Everything the searches learn that a new game forgets, so that a search
// after it runs as in a freshly started engine: the history and its
// maximum, the killers and mate killers, the countermoves and continuation
// history, both evaluation stacks and the lazy evaluation's margin. Called
// by every new game ("ucinewgame", "new") and by the tests that need a
// fresh engine's search.
void reset_learned_search_state();
