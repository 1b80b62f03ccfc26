// What a position set-up resets beyond the board: the per-search state
// (history, the pondering flag, the book's miss count) and, outside the UCI
// dialect, the hash tables with the table age.
#pragma once

// Call after every successful set-up (FEN, edit, new game, the bench and
// test positions); the board's own state is rebuilt by the set-up itself.
void reset_search_after_setup();

// A set-up from FEN text or by the xboard edit with the resets above: 1
// when the position was taken, 0 when it was refused (nothing is reset).
int set_up_position(const char* fen);
int set_up_position_by_edit(int (*next_line)(char* line, int size));
