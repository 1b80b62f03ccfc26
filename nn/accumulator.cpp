// The stack of first-layer accumulators: one entry per position from the
// last set-up up the current line, each derived from the one below it.
#include "nn/accumulator.h"

#include <cstdlib>
#include <cstring>

#include "platform/memory.h"
#include "runtime/output.h"

nn_accumulator* accumulator_stack = nullptr;
nn_accumulator* current_accumulator = nullptr;

namespace {

constexpr size_t accumulator_stack_bytes = sizeof(nn_accumulator) * accumulator_stack_size;

// Pushes made while current_accumulator already stood on the last entry.
// The stack never moves past that entry; the count keeps pushes and pops
// paired so that the stack comes down in step once the line returns below
// the top. The board code re-bases long games so that this stays 0 in play.
int pushes_past_top = 0;

inline nn_accumulator* top_entry() { return accumulator_stack + accumulator_stack_size - 1; }

// The row loops below work on one half (1,024 lanes) and write every lane of
// the destination in a single pass. The sums are formed in int and cut back
// to 16 bits, which wraps modulo 2^16 like the lane arithmetic of the vector
// units; GCC turns each loop into plain 16-bit vector adds and subtracts.

// dst = src - from + to: a quiet move.
void half_move(int16_t* __restrict dst, const int16_t* __restrict src,
               const int16_t* __restrict from, const int16_t* __restrict to) {
  for (int i = 0; i < nn_hidden; ++i) dst[i] = (int16_t)(src[i] - from[i] + to[i]);
}

// dst = src - captured - from + to: a capture on the to-square.
void half_capture(int16_t* __restrict dst, const int16_t* __restrict src,
                  const int16_t* __restrict captured, const int16_t* __restrict from,
                  const int16_t* __restrict to) {
  for (int i = 0; i < nn_hidden; ++i)
    dst[i] = (int16_t)(src[i] - captured[i] - from[i] + to[i]);
}

// dst = src - s0 - s1 + a0 + a1.
void half_change(int16_t* __restrict dst, const int16_t* __restrict src, const int16_t* __restrict s0,
                 const int16_t* __restrict s1, const int16_t* __restrict a0, const int16_t* __restrict a1) {
  for (int i = 0; i < nn_hidden; ++i) dst[i] = (int16_t)(src[i] - s0[i] - s1[i] + a0[i] + a1[i]);
}

alignas(64) const int16_t zero_row[nn_hidden] = {};

// dst = base + a + b.
void half_set_sum2(int16_t* __restrict dst, const int16_t* __restrict base,
                   const int16_t* __restrict a, const int16_t* __restrict b) {
  for (int i = 0; i < nn_hidden; ++i) dst[i] = (int16_t)(base[i] + a[i] + b[i]);
}

// dst = base + a.
void half_set_sum1(int16_t* __restrict dst, const int16_t* __restrict base,
                   const int16_t* __restrict a) {
  for (int i = 0; i < nn_hidden; ++i) dst[i] = (int16_t)(base[i] + a[i]);
}

// dst += a + b.
void half_add2(int16_t* __restrict dst, const int16_t* __restrict a, const int16_t* __restrict b) {
  for (int i = 0; i < nn_hidden; ++i) dst[i] = (int16_t)(dst[i] + a[i] + b[i]);
}

// dst += a.
void half_add1(int16_t* __restrict dst, const int16_t* __restrict a) {
  for (int i = 0; i < nn_hidden; ++i) dst[i] = (int16_t)(dst[i] + a[i]);
}

inline const int16_t* w0_row(int row) { return network_image.W0[row]; }

// Builds one half from B0 and the given rows, two rows per pass.
void build_half(int16_t* dst, const int* rows, int count) {
  const int16_t* bias = network_image.B0;
  int k = 0;
  if (count >= 2) {
    half_set_sum2(dst, bias, w0_row(rows[0]), w0_row(rows[1]));
    k = 2;
  } else if (count == 1) {
    half_set_sum1(dst, bias, w0_row(rows[0]));
    k = 1;
  } else {
    memcpy(dst, bias, sizeof(network_image.B0));
  }
  for (; k + 1 < count; k += 2) half_add2(dst, w0_row(rows[k]), w0_row(rows[k + 1]));
  if (k < count) half_add1(dst, w0_row(rows[k]));
}

}  // namespace

void allocate_accumulator_stack() {
  // A second call (the first UCI preparation after an early "Use NNUE")
  // reuses the block it finds instead of leaking it.
  if (accumulator_stack == nullptr) {
    accumulator_stack = static_cast<nn_accumulator*>(
        allocate_aligned(alignof(nn_accumulator), accumulator_stack_bytes));
    if (accumulator_stack == nullptr) {
      print_message("Out of memory allocating the accumulator stack.\n");
      exit(1);
    }
  }
  memset(static_cast<void*>(accumulator_stack), 0, accumulator_stack_bytes);
  current_accumulator = accumulator_stack;
  pushes_past_top = 0;
}

void free_accumulator_stack() {
  free_aligned(accumulator_stack);
  accumulator_stack = nullptr;
  current_accumulator = nullptr;
  pushes_past_top = 0;
}

void reset_accumulator_stack() {
  current_accumulator = accumulator_stack;
  pushes_past_top = 0;
}

// Stops at the last of the 1,024 entries: a push there leaves
// current_accumulator on it and only counts the push, so no write ever
// leaves the block. Below the top, current_accumulator - accumulator_stack
// is the number of moves made since the last set-up.
void push_accumulator() {
  if (current_accumulator == nullptr) return;
  if (current_accumulator < top_entry()) {
    ++current_accumulator;
  } else {
    ++pushes_past_top;
  }
}

// Pairs with push_accumulator. A pop that undoes a push past the top finds
// the top entry holding the later position: it returns 0, and the caller
// rebuilds the entry from the board, which the take-back has already
// restored. Never moves below the base.
int pop_accumulator_entry() {
  if (current_accumulator == nullptr) return 1;
  if (pushes_past_top > 0) {
    --pushes_past_top;
    return 0;
  }
  if (current_accumulator > accumulator_stack) --current_accumulator;
  return 1;
}

void build_accumulator(const piece_on_square* pieces, int count) {
  if (current_accumulator == nullptr) return;
  if (count > accumulator_max_pieces) count = accumulator_max_pieces;
  int rows_white_view[accumulator_max_pieces];
  int rows_black_view[accumulator_max_pieces];
  int rows = 0;
  for (int k = 0; k < count; ++k) {
    const piece_on_square& p = pieces[k];
    if (p.square < 0 || p.square >= 64 || p.type < 0 || p.type > 5) continue;
    rows_white_view[rows] = feature_row_white_view(p.type, p.colour, p.square);
    rows_black_view[rows] = feature_row_black_view(p.type, p.colour, p.square);
    ++rows;
  }
  build_half(current_accumulator->v[0], rows_white_view, rows);
  build_half(current_accumulator->v[1], rows_black_view, rows);
}

// Derives the current entry from the one below in one pass per half. The
// base entry has nothing below it and the top entry may stand for a line
// longer than the stack, so those two are left for the caller to rebuild.
int derive_accumulator_move(const piece_on_square* moved, const piece_on_square* target) {
  nn_accumulator* acc = current_accumulator;
  if (acc == nullptr) return 1;
  if (acc == accumulator_stack || acc == top_entry()) return 0;
  const nn_accumulator* previous = acc - 1;
  const int from_white_view = feature_row_white_view(moved->type, moved->colour, moved->square);
  const int from_black_view = feature_row_black_view(moved->type, moved->colour, moved->square);
  const int to_white_view = feature_row_white_view(moved->type, moved->colour, target->square);
  const int to_black_view = feature_row_black_view(moved->type, moved->colour, target->square);
  if (target->type != accumulator_no_piece) {
    half_capture(acc->v[0], previous->v[0],
                 w0_row(feature_row_white_view(target->type, target->colour, target->square)),
                 w0_row(from_white_view), w0_row(to_white_view));
    half_capture(acc->v[1], previous->v[1],
                 w0_row(feature_row_black_view(target->type, target->colour, target->square)),
                 w0_row(from_black_view), w0_row(to_black_view));
  } else {
    half_move(acc->v[0], previous->v[0], w0_row(from_white_view), w0_row(to_white_view));
    half_move(acc->v[1], previous->v[1], w0_row(from_black_view), w0_row(to_black_view));
  }
  return 1;
}

int derive_accumulator_pieces(const piece_on_square* removed, int removed_count, const piece_on_square* added,
                              int added_count) {
  nn_accumulator* acc = current_accumulator;
  if (acc == nullptr) return 1;
  if (acc == accumulator_stack || acc == top_entry() || removed_count > 2 || added_count > 2) return 0;
  const nn_accumulator* previous = acc - 1;
  const int16_t* rows[2][4];
  for (int half = 0; half < 2; ++half)
    for (int k = 0; k < 4; ++k) rows[half][k] = zero_row;
  for (int k = 0; k < removed_count; ++k) {
    rows[0][k] = w0_row(feature_row_white_view(removed[k].type, removed[k].colour, removed[k].square));
    rows[1][k] = w0_row(feature_row_black_view(removed[k].type, removed[k].colour, removed[k].square));
  }
  for (int k = 0; k < added_count; ++k) {
    rows[0][2 + k] = w0_row(feature_row_white_view(added[k].type, added[k].colour, added[k].square));
    rows[1][2 + k] = w0_row(feature_row_black_view(added[k].type, added[k].colour, added[k].square));
  }
  for (int half = 0; half < 2; ++half)
    half_change(acc->v[half], previous->v[half], rows[half][0], rows[half][1], rows[half][2], rows[half][3]);
  return 1;
}
