/*
 * Rebuilds the network's current accumulator from scratch out of the piece lists, counts and king
 * squares. The inline wrappers in the header fall back on it when an incremental step reports
 * failure, so the lists must already match the board by then.
 */
#include "board/board_accumulator.h"

#include "board/board.h"

static_assert(piece_empty == accumulator_no_piece, "an empty square's type is the accumulator's no-piece");

// Every list slot of both colours plus the two kings.
constexpr int max_feature_pieces = 2 * (5 * list_slots + 1);
static_assert(max_feature_pieces <= accumulator_max_pieces, "a rebuild takes every listed piece");

void refresh_accumulator() {
  if (current_accumulator == nullptr) return;
  piece_on_square pieces[max_feature_pieces];
  int count = 0;
  const int colours[2] = {colour_white, colour_black};
  for (int colour : colours) {
    for (int type = piece_pawn; type <= piece_queen; ++type) {
      int listed = piece_count[colour][type];
      // A count above the list's length would read past its end.
      if (listed > list_slots) listed = list_slots;
      for (int slot = 0; slot < listed; ++slot) pieces[count++] = {type, colour, piece_list[colour][type][slot]};
    }
  }
  for (int colour : colours) pieces[count++] = {piece_king, colour, king_square[colour]};
  build_accumulator(pieces, count);
}
