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

// What an entry still owes: the W0 rows (per view) a move removes from and
// adds to the entry below. An entry whose `computed` is 0 holds stale sums
// and is brought up to date, from the nearest computed entry below it, only
// when its position is evaluated; a position the search never evaluates
// costs no update. The base entry always counts as computed.
struct accumulator_entry_state {
  int computed;       // 1: the entry's sums are those of its position
  int removed_count;  // 0..2 rows taken off the entry below
  int added_count;    // 0..2 rows put on
  int removed[2][2];  // [view][k]: rows of white's view (0) and black's view (1)
  int added[2][2];
};
extern accumulator_entry_state accumulator_state[accumulator_stack_size];

inline int accumulator_entry_index(const nn_accumulator* entry) { return (int)(entry - accumulator_stack); }
// 1 when the entry's sums are up to date (the base entry always is).
inline int accumulator_is_computed(const nn_accumulator* entry) {
  return accumulator_state[accumulator_entry_index(entry)].computed;
}

// W0 rows of a piece in the engine's numbering (colour code 1 white).
inline int feature_row_white_view(int type, int colour, int square) {
  return (2 * type + (colour == 1 ? 0 : 1)) * 64 + (square ^ 56);
}
inline int feature_row_black_view(int type, int colour, int square) {
  return (2 * type + (colour == 0 ? 0 : 1)) * 64 + square;
}

// Pushes made while current_accumulator already stood on the last entry.
// The stack never moves past that entry; the count keeps pushes and pops
// paired so that the stack comes down in step once the line returns below
// the top. The board code re-bases long games so that this stays 0 in play.
extern int accumulator_pushes_past_top;

void allocate_accumulator_stack();
void free_accumulator_stack();
void reset_accumulator_stack();
// Stops at the last of the 1,024 entries: a push there leaves
// current_accumulator on it and only counts the push, so no write ever
// leaves the block. Below the top, current_accumulator - accumulator_stack
// is the number of moves made since the last set-up.
inline void push_accumulator() {
  if (current_accumulator == nullptr) return;
  if (current_accumulator < accumulator_stack + accumulator_stack_size - 1) {
    ++current_accumulator;
  } else {
    ++accumulator_pushes_past_top;
  }
}
// Steps back one entry, pairing with push_accumulator; 0 when the entry left
// current must be rebuilt from scratch: a pop that undoes a push past the
// top finds the top entry holding the later position, and the caller
// rebuilds it from the board, which the take-back has already restored.
// Never moves below the base.
inline int pop_accumulator_entry() {
  if (current_accumulator == nullptr) return 1;
  if (accumulator_pushes_past_top > 0) {
    --accumulator_pushes_past_top;
    return 0;
  }
  if (current_accumulator > accumulator_stack) --current_accumulator;
  return 1;
}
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
// The lazy forms of the two above for the current entry: they record the
// change and mark the entry not computed. Same return values.
int note_accumulator_pieces(const piece_on_square* removed, int removed_count, const piece_on_square* added,
                            int added_count);
inline int note_accumulator_move(const piece_on_square* moved, const piece_on_square* target) {
  if (current_accumulator == nullptr) return 1;
  if (current_accumulator == accumulator_stack || current_accumulator == accumulator_stack + accumulator_stack_size - 1)
    return 0;
  // The moved piece's rows on its two squares, and the captured piece as
  // the second piece removed (inline: every make records one).
  accumulator_entry_state& st = accumulator_state[accumulator_entry_index(current_accumulator)];
  const int type = moved->type, colour = moved->colour;
  st.removed[0][0] = feature_row_white_view(type, colour, moved->square);
  st.removed[1][0] = feature_row_black_view(type, colour, moved->square);
  st.added[0][0] = feature_row_white_view(type, colour, target->square);
  st.added[1][0] = feature_row_black_view(type, colour, target->square);
  st.added_count = 1;
  st.computed = 0;
  if (target->type == accumulator_no_piece) {
    st.removed_count = 1;
    return 1;
  }
  st.removed[0][1] = feature_row_white_view(target->type, target->colour, target->square);
  st.removed[1][1] = feature_row_black_view(target->type, target->colour, target->square);
  st.removed_count = 2;
  return 1;
}

// Brings an entry up to date from the nearest computed entry below it,
// computing every entry on the way.
void compute_accumulator_entry(nn_accumulator* entry);
// In the AVX2 build, 1 when entries are computed with 512-bit lanes (on a
// processor with AVX-512, asked at the first computation), 0 when with the
// build's own; -1 until asked.
extern int accumulator_wide_lanes;
// The current entry, up to date (nullptr when there is no stack).
inline nn_accumulator* up_to_date_accumulator() {
  nn_accumulator* acc = current_accumulator;
  if (acc != nullptr && !accumulator_is_computed(acc)) compute_accumulator_entry(acc);
  return acc;
}
// Moves the entries first .. first + count - 1 down to the base (entry first
// is brought up to date first, so that the new base is computed) and puts
// current_accumulator on the last of them.
void move_accumulator_entries_down(int first, int count);
