#include "board/attack.h"

#include "board/board.h"

int is_square_attacked(int square, int by_colour) {
  const int m = square_to_mailbox[square];
  static const int diagonals[4] = {-11, -9, 9, 11};
  for (int d : diagonals) {
    int t = mailbox_to_square[m + d];
    if (t < 0) continue;
    if (square_colour[t] == by_colour) {
      int p = square_piece[t];
      if (p == piece_king) return 1;
      if (p == piece_pawn) {
        // White pawns capture toward rank 8, so they attack from the rank below.
        if (by_colour == colour_white ? d > 0 : d < 0) return 1;
      }
    }
    for (int n = m + d;; n += d) {
      t = mailbox_to_square[n];
      if (t < 0) break;
      if (square_piece[t] == piece_empty) continue;
      if (square_colour[t] == by_colour && (square_piece[t] == piece_bishop || square_piece[t] == piece_queen))
        return 1;
      break;
    }
  }
  for (int i = 0; i < 8; ++i) {
    int t = mailbox_to_square[m + piece_directions[piece_knight][i]];
    if (t >= 0 && square_piece[t] == piece_knight && square_colour[t] == by_colour) return 1;
  }
  static const int orthogonals[4] = {-10, -1, 1, 10};
  for (int d : orthogonals) {
    int t = mailbox_to_square[m + d];
    if (t < 0) continue;
    if (square_piece[t] == piece_king && square_colour[t] == by_colour) return 1;
    for (int n = m + d;; n += d) {
      t = mailbox_to_square[n];
      if (t < 0) break;
      if (square_piece[t] == piece_empty) continue;
      if (square_colour[t] == by_colour && (square_piece[t] == piece_rook || square_piece[t] == piece_queen)) return 1;
      break;
    }
  }
  return 0;
}

int slider_attacks_through(int square, int by_colour, int through) {
  const int df = (through & 7) - (square & 7), dr = (through >> 3) - (square >> 3);
  const int d = (dr > 0) - (dr < 0), f = (df > 0) - (df < 0);
  const int step = 10 * d + f;
  const int line_piece = (d != 0 && f != 0) ? piece_bishop : piece_rook;
  for (int n = square_to_mailbox[square] + step;; n += step) {
    const int t = mailbox_to_square[n];
    if (t < 0) return 0;
    if (square_piece[t] == piece_empty) continue;
    return square_colour[t] == by_colour && (square_piece[t] == line_piece || square_piece[t] == piece_queen);
  }
}

int in_check(int side) { return is_square_attacked(king_square[side], side ^ 1); }
