// Position set-up from FEN text and the xboard edit sub-protocol, the
// rebuild of every derived value, and FEN writing.
#pragma once
#include "platform/platform.h"

extern const char start_position_fen[];

// Returns 1 when the position was set up, 0 when the text was rejected; a
// rejected text leaves the previous position in place and reports why in
// the message form of the current dialect.
int set_position_from_fen(const char* fen);
// Reads edit tokens, line by line from next_line (standard input through
// the engine's reader by default), until a token starting with "." or the
// end of input, which ends the edit like "."; returns 1 when the edited
// position was taken, 0 when it was refused (the previous one stays).
int edit_board_xboard(int (*next_line)(char* line, int size) = read_input_line);
// Rebuilds everything the board derives from its square arrays and game
// fields: lists, counts, kings, piece-square sums, key and accumulator, and
// starts the undo and accumulator stacks again. The state of the search and
// the tables that a set-up also resets belongs to the search
// (reset_search_after_setup), called by whoever set the position up.
void refresh_position_state();
// Gives the move to side without changing the pieces (the console and
// xboard "white"/"black"): the key follows the side and loses the e.p.
// square, which belonged to the other side's move; the moves made so far
// were made by other sides, so take-backs stop here and the accumulator
// stack starts again from this position.
void set_side_to_move(int side);
int position_to_fen(char* out);

// Checks the current square arrays and game fields for a position the
// engine can hold; returns nullptr when it can, else the reason.
const char* validate_position();
