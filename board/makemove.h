// Making and taking back moves, legality, incremental keys, sums and
// accumulators, and the repetition count.
#pragma once
#include "board/board.h"
#include "board/board_accumulator.h"

extern const int castle_mask[64];

int apply_move(packed_move move);
// The key the position will have after a pseudo-legal move of the side to
// move (the key apply_move gives it), without making the move: the search
// starts loading the table entries of the next position with it.
uint64_t key_after_move(packed_move move);
// apply_move for a caller that has key_after_move(move) already and knows
// whether the side to move is in check (in_check_before 0 or 1; -1 when it
// does not know). Knowing it is not in check spares the attack test after
// the moves that cannot uncover the king; the answer is the same.
int apply_move_with_key(packed_move move, uint64_t next_key, int in_check_before);
void undo_move_hce();
void undo_move_nn();
void undo_move();
int count_repetitions();

// Moves the history and the accumulator stack down when a long game nears
// the end of either, keeping the records a repetition test can still need.
// Call between searches, before a game move or a search starts.
void rebase_history();

// 1 when the current position occurred before since the last capture or
// pawn move (and since the last set-up); the searches' repetition test.
int has_repetition();
