#include "board/attack.h"

#include "board/board.h"
#include "board/movegen.h"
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

int side_to_move_checked_by_last_move() {
  // The position before the last move must itself come from a move of the
  // side to move (made legally, or a null move, made only out of check).
  if (game_ply - 1 <= history_start_ply) return in_check(side_to_move);
  const packed_move m = undo_stack[game_ply - 1].move;
  const int from = move_from(m), to = move_to(m);
  const int x = side_not_to_move;
  // A mover that is not the other side's stands there when a null move
  // followed it.
  if ((move_flags(m) & (move_castle | move_en_passant | move_promotion)) || square_colour[to] != x)
    return in_check(side_to_move);
  const int king = king_square[side_to_move];
  if (slider_attacks_through(king, x, from)) return 1;
  switch (square_piece[to]) {
    case piece_pawn: {
      // White pawns capture toward rank 8 (lower squares), black toward rank 1.
      const int file = to & 7;
      if (x == colour_white) return (file != 0 && king == to - 9) || (file != 7 && king == to - 7);
      return (file != 0 && king == to + 7) || (file != 7 && king == to + 9);
    }
    case piece_knight: return (int)(rays.knight[to] >> king & 1);
    case piece_bishop:
    case piece_rook:
    case piece_queen: {
      const int r = rays.line[to][king];
      if (r < 0) return 0;
      const int kind = square_piece[to];
      if (kind != piece_queen && (kind == piece_bishop) != (((diagonal_ray_bits >> r) & 1) != 0)) return 0;
      return first_occupied(to, r) == king;
    }
    default: return 0;  // a king gives no check of its own
  }
}
