// The stack of first-layer accumulators that follows the game and search.
#pragma once
#include <cstdint>
#include "nn/network.h"

struct piece_on_square;

struct alignas(64) nn_accumulator {
  int16_t v[2][nn_hidden];  // half 0: white's view, half 1: black's view
};
static_assert(sizeof(nn_accumulator) == 4096, "accumulator layout");

constexpr int accumulator_stack_size = 1024;

extern nn_accumulator* accumulator_stack;
extern nn_accumulator* current_accumulator;

// W0 rows of a piece in the engine's numbering (colour code 1 white).
inline int feature_row_white_view(int type, int colour, int square) {
  return (2 * type + (colour == 1 ? 0 : 1)) * 64 + (square ^ 56);
}
inline int feature_row_black_view(int type, int colour, int square) {
  return (2 * type + (colour == 0 ? 0 : 1)) * 64 + square;
}

void allocate_accumulator_stack();
void free_accumulator_stack();
void reset_accumulator_stack();
void push_accumulator();
void pop_accumulator();
void refresh_accumulator();
void update_accumulator(const piece_on_square* moved, const piece_on_square* target);
// Computes the current entry from the one below for a move that removes
// and adds up to two pieces each (castling, en passant, promotions): the
// same sums a refresh gives, since the lanes wrap modulo 2^16.
void update_accumulator_pieces(const piece_on_square* removed, int removed_count, const piece_on_square* added,
                               int added_count);
