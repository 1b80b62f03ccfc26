// The Polyglot key of a position, from the board or from FEN text.
#pragma once
#include <cstdint>

extern const uint64_t polyglot_random64[781];

uint64_t polyglot_key();
uint64_t polyglot_key_from_fen(const char* fen);
