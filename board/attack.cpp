#include "board/attack.h"

#include "board/board.h"
#include "board/rays.h"

int is_square_attacked(int square, int by_colour) {
  for (int r : diagonal_rays) {
    const int t = first_occupied(square, r);
    if (t < 0 || square_colour[t] != by_colour) continue;
    const int p = square_piece[t];
    if (p == piece_bishop || p == piece_queen) return 1;
    if (t == square + ray_square_step[r]) {
      if (p == piece_king) return 1;
      // White pawns capture toward rank 8, so they attack from the rank below.
      if (p == piece_pawn && (by_colour == colour_white ? r >= 4 : r < 4)) return 1;
    }
  }
  for (uint64_t k = rays.knight[square] & occupied_squares; k; k &= k - 1) {
    const int t = std::countr_zero(k);
    if (square_piece[t] == piece_knight && square_colour[t] == by_colour) return 1;
  }
  for (int r : straight_rays) {
    const int t = first_occupied(square, r);
    if (t < 0 || square_colour[t] != by_colour) continue;
    const int p = square_piece[t];
    if (p == piece_rook || p == piece_queen) return 1;
    if (p == piece_king && t == square + ray_square_step[r]) return 1;
  }
  return 0;
}

int in_check(int side) { return is_square_attacked(king_square[side], side ^ 1); }
