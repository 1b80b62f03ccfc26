// Attack test: does a colour attack a square, is a side in check.
#pragma once
#include "board/board.h"
#include "board/rays.h"

int is_square_attacked(int square, int by_colour);
int in_check(int side);
// in_check(side_to_move), found from the last move where it can: after a
// plain move of the other side (not castling, en passant or a promotion)
// from a position its own move had left without check for the side to
// move, only the moved piece or a slider on a line through the square it
// left can give check. Otherwise (the first move since the set-up, a null
// move since the last one, the rarer moves) the full test answers.
int side_to_move_checked_by_last_move();
// 1 when a rook, bishop or queen of by_colour attacks square along the one
// line from square through `through`; 0 when `through` is on no rank, file
// or diagonal of square (or is square itself).
inline int slider_attacks_through(int square, int by_colour, int through) {
  const int r = rays.line[square][through];
  if (r < 0) return 0;
  const int t = first_occupied(square, r);
  if (t < 0) return 0;
  const int line_piece = (diagonal_ray_bits >> r) & 1 ? piece_bishop : piece_rook;
  return square_colour[t] == by_colour && (square_piece[t] == line_piece || square_piece[t] == piece_queen);
}
