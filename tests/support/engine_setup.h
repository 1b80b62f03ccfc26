// Brings the engine's global tables into the state a dialect start-up
// leaves them in, once per test program.
#pragma once

// Keys, piece-square tables, compiled-in network, accumulator stack and
// 16 MB hash tables; protocol_mode is left at 0 (console).
void init_engine_for_tests();
// Puts the compiled-in image back in use after a test shaped or loaded
// another, with the forward pass's by-group weights made from it again.
void restore_builtin_network();
// Sets up a FEN and fails the current test when it is rejected.
void setup_fen(const char* fen);

#include "board/board.h"
// The generated move that the coordinate text names in the current
// position (0 when none).
packed_move find_move(const char* text);
// Finds and makes a move; returns apply_move's answer (0 when not found).
int play(const char* text);

#include <string>
#include <vector>
// The current position as FEN text.
std::string current_fen();
// The text of a move word as a string.
std::string move_text(packed_move m);
// The legal moves of the current position, in generation order (generated
// at ply 0, as the front ends do).
std::vector<packed_move> legal_moves();
bool contains(const std::vector<packed_move>& moves, packed_move m);
// Limits of a fixed-depth search as the bench runs it: console dialect, no
// thinking output, no time limit.
void prepare_fixed_depth(int depth);
// Such a search of the current position (search_mode back to 0 after it).
void search_fixed_depth(int depth);
// The search state a node or quiescence search needs when it is called on
// its own, as the driver would leave it: no stop, no poll in the console
// dialect, no line to follow, the current position at ply at_ply.
void prepare_node_search(int at_ply = 0);
// Puts the strength settings and the limits they make back to their
// start-up values.
void reset_strength_settings();
