// Position set-up from FEN text and the xboard edit sub-protocol, the
// rebuild of every derived value, and FEN writing.
#pragma once
#include <cstdio>

extern const char start_position_fen[];

// Returns 1 when the position was set up, 0 when the text was rejected; a
// rejected text leaves the previous position in place and reports why in
// the message form of the current dialect.
int set_position_from_fen(const char* fen);
// Reads edit tokens from the stream (standard input in the engine) until a
// token starting with "." or end of input.
void edit_board_xboard(FILE* in = stdin);
void refresh_position_state();
int position_to_fen(char* out);

// Checks the current square arrays and game fields for a position the
// engine can hold; returns nullptr when it can, else the reason.
const char* validate_position();
