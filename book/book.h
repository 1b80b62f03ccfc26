// Opening book state and probe.
#pragma once
#include <cstdint>

#include "board/board.h"

constexpr packed_move no_book_move = 0xFFFFFFFFu;

extern uint8_t book_available;
extern int book_miss_count;

// The book move for the current position, or no_book_move.
packed_move probe_book();

// Opens book_path and reports "Opening book loaded!" / "Opening book missing!".
void open_book();
void close_book();
