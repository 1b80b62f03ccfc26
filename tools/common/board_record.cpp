/*
 * Captures the engine's global board state in a training record, with squares renumbered for the
 * network and the result left open.
 */
#include "tools/common/board_record.h"

#include "board/board.h"

void record_current_position(training_record* r, int score, int ply) {
  // Square codes in the network numbering (a1 = 0), -1 when empty.
  int codes[64];
  for (int q = 0; q < 64; ++q) {
    const int t = square_piece[q];
    // Black's codes are White's plus 6, so type t gives t or t + 6.
    codes[mirror_square(q)] = t == piece_empty ? -1 : (square_colour[q] == colour_white ? 0 : 6) + t;
  }
  pack_record_board(r, codes);
  r->score = (int16_t)score;
  r->result = result_unknown;
  r->side = side_to_move == colour_white ? 0 : 1;
  r->ply = (uint16_t)ply;
  r->spare = 0;
}
