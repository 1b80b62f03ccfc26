// Coordinate move text and perft.
#pragma once
#include <cstdint>
#include "board/board.h"

// The coordinate text of a move ("e2e4", "e7e8q"): written into the
// caller's buffer of move_text_size characters, which it returns.
constexpr int move_text_size = 8;
char* format_move_text(packed_move move, char out[move_text_size]);
int parse_move_text(const char* text);
uint64_t perft_nodes(int depth);
