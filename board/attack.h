// Attack test: does a colour attack a square, is a side in check.
#pragma once
#include "board/board.h"
#include "board/rays.h"

int is_square_attacked(int square, int by_colour);
int in_check(int side);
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
