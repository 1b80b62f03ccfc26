/*
 * Scores one passed pawn from king distances, control of the square in front and own rooks behind.
 * The two colour wrappers turn rank and direction into parameters of one shared body, which
 * overwrites *mg and *eg rather than adding to them. The pawn must not stand on its last rank,
 * since the square in front indexes the board arrays.
 */
#include "eval/passed.h"

#include "board/attack.h"
#include "board/board.h"
#include "eval/activity.h"

const int passed_rank_factor[8] = {0, 0, 0, 1, 3, 6, 10, 0};

static inline int abs_value(int v) { return v < 0 ? -v : v; }

// Pawns are not counted: a side with only king and pawns has no pieces here.
static int enemy_has_pieces(int enemy) {
  return piece_count[enemy][piece_knight] + piece_count[enemy][piece_bishop] + piece_count[enemy][piece_rook] +
             piece_count[enemy][piece_queen] >
         0;
}

// Shared body of the two colours: front is the square in front of the pawn,
// race_target the square the enemy king's race distance is measured to,
// behind the step toward the pawn's own first rank.
static void passed_pawn_value(int square, int colour, int F, int front, int race_target, int behind, int* mg, int* eg,
                              int isolated) {
  const int enemy = colour ^ 1;
  const int row = square_row(square), file = square_file(square);
  // With F = 6, the enemy king 4 and the own king 2 squares from front, K = 8 - 1 + 12 = 19. That
  // makes e 134 for an isolated pawn and 1.25 times as much, cut to 167, for any other.
  const int K = 2 * square_distance[front][king_square[enemy]] - square_distance[front][king_square[colour]] / 2 + 12;
  int m, e;
  if (isolated) {
    m = 6 * F + 10;
    e = F * K + 20;
  } else {
    m = (30 * F + 50) / 4;
    e = (5 * F * K + 100) / 4;
  }
  if (square_colour[front] == colour_empty && !is_square_attacked(front, enemy)) e += 6 * F;
  if (!enemy_has_pieces(enemy)) {
    int d = square_distance[king_square[enemy]][race_target];
    if (side_to_move == enemy) d -= 1;
    if (d > abs_value(row - file)) e += 80 * F;
  }
  // Each own rook behind the pawn on its file earns 70; the scan carries on past pieces in
  // between.
  if (piece_count[colour][piece_rook] > 0)
    for (int s = square + behind; s >= 0 && s < 64; s += behind)
      if (square_colour[s] == colour && square_piece[s] == piece_rook) e += 70;
  *mg = m;
  *eg = e;
}

void eval_white_passed_pawn(int square, int* mg, int* eg, int isolated) {
  passed_pawn_value(square, colour_white, passed_rank_factor[7 - square_row(square)], square - 8,
                    square_file(square) * 8 + 7, 8, mg, eg, isolated);
}

void eval_black_passed_pawn(int square, int* mg, int* eg, int isolated) {
  passed_pawn_value(square, colour_black, passed_rank_factor[square_row(square)], square + 8, square_file(square) * 8,
                    -8, mg, eg, isolated);
}
