// Keeps the network's accumulator stack in step with the board: the board
// hands over the pieces a move removes and adds, or all of its pieces for a
// rebuild.
#pragma once
#include "nn/accumulator.h"

// Rebuilds the current accumulator from the piece lists.
void refresh_accumulator();

// Steps the stack back for a take-back.
inline void pop_accumulator() {
  if (!pop_accumulator_entry()) refresh_accumulator();
}
inline void update_accumulator(const piece_on_square* moved, const piece_on_square* target) {
  if (!derive_accumulator_move(moved, target)) refresh_accumulator();
}
// The forms the moves use: the change is recorded on the new entry and
// applied only when the position is evaluated.
inline void note_accumulator_change(const piece_on_square* moved, const piece_on_square* target) {
  if (!note_accumulator_move(moved, target)) refresh_accumulator();
}
inline void note_accumulator_change_pieces(const piece_on_square* removed, int removed_count,
                                           const piece_on_square* added, int added_count) {
  if (!note_accumulator_pieces(removed, removed_count, added, added_count)) refresh_accumulator();
}
inline void update_accumulator_pieces(const piece_on_square* removed, int removed_count, const piece_on_square* added,
                                      int added_count) {
  if (!derive_accumulator_pieces(removed, removed_count, added, added_count)) refresh_accumulator();
}
