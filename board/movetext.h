// Coordinate move text and perft.
#pragma once
#include <cstdint>
#include "board/board.h"

extern char move_text_buffer[8];

void format_move_text(packed_move move);
int parse_move_text(const char* text);
uint64_t perft_nodes(int depth);
