// The stack of first-layer accumulators that follows the game and search.
#pragma once
#include <cstdint>
#include "nn/network.h"

// A piece the board adds or removes, in the engine's codes: type 0 pawn ..
// 5 king, colour 1 white / 0 black, square 0 = a8 .. 63 = h1.
struct piece_on_square {
  int type;
  int colour;
  int square;
};
// The type of an empty target square (a quiet move).
constexpr int accumulator_no_piece = 6;
// The most pieces a rebuild takes.
constexpr int accumulator_max_pieces = 128;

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
// Steps back one entry; 0 when the entry left current must be rebuilt from
// scratch (it stood for a line longer than the stack).
int pop_accumulator_entry();
// Computes the current entry from scratch: the bias plus the rows of the
// pieces given (entries off the board are skipped).
void build_accumulator(const piece_on_square* pieces, int count);
// Computes the current entry from the one below for a quiet move or a
// capture (target->type accumulator_no_piece when the square was empty).
// Returns 0 when the entry has nothing below it to start from (the base or
// the top of the stack) and must be built from scratch instead; 1 when done
// or when there is no stack.
int derive_accumulator_move(const piece_on_square* moved, const piece_on_square* target);
// The same for a move that removes and adds up to two pieces each
// (castling, en passant, promotions): the same sums a rebuild gives, since
// the lanes wrap modulo 2^16.
int derive_accumulator_pieces(const piece_on_square* removed, int removed_count, const piece_on_square* added,
                              int added_count);
