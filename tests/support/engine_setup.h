// Brings the engine's global tables into the state a dialect start-up
// leaves them in, once per test program.
#pragma once

// Keys, piece-square tables, compiled-in network, accumulator stack and
// 16 MB hash tables; protocol_mode is left at 0 (console).
void init_engine_for_tests();
// Sets up a FEN and fails the current test when it is rejected.
void setup_fen(const char* fen);

#include "board/board.h"
// The generated move that the coordinate text names in the current
// position (0 when none).
packed_move find_move(const char* text);
// Finds and makes a move; returns apply_move's answer (0 when not found).
int play(const char* text);
