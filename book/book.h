// Opening book state.
#pragma once
#include <cstdint>

extern uint8_t book_available;
extern int book_miss_count;
