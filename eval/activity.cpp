/*
 * Walks the board from one piece's square and turns what it reaches into contact values, mobility
 * and king-zone counts. Steps go through the mailbox tables, where a negative square ends the
 * walk. Bishops, rooks and queens share one ray walk and differ in directions, see-through pieces
 * and attack units. Results are added to the shared sums, so those must be reset before an
 * evaluation's first call, and init_square_distance must have run before the zone tests mean
 * anything.
 */
#include "eval/activity.h"

#include "board/board.h"
#include "eval/hce_sums.h"

int square_distance[64][64];

const int contact_values[6][12] = {
    // attacks: pawn knight bishop rook queen king | defends: the same order
    {0, 28, 36, 17, 31, 89, 10, 9, 11, 3, -1, -5},  // pawn
    {-4, 0, 20, 19, 18, 34, 1, 3, 0, 2, 4, 3},      // knight
    {-1, 22, 0, 15, 30, 67, -8, 3, 54, 4, -1, -3},  // bishop
    {-1, 6, 15, 0, 31, 36, -11, 3, -2, 4, 2, -1},   // rook
    {-3, -3, 4, 1, 0, 75, -3, 5, 6, 1, -99, -4},    // queen
    {30, 3, 12, 5, -99, 0, 6, 4, 7, -8, 6, 0},      // king
};

void init_square_distance() {
  for (int a = 0; a < 64; ++a)
    for (int b = 0; b < 64; ++b) {
      const int rows = (a >> 3) > (b >> 3) ? (a >> 3) - (b >> 3) : (b >> 3) - (a >> 3);
      const int files = (a & 7) > (b & 7) ? (a & 7) - (b & 7) : (b & 7) - (a & 7);
      // The larger gap is the number of king steps on an empty board: squares 0 and 10 lie 1 row
      // and 2 files apart, so their distance is 2.
      square_distance[a][b] = rows > files ? rows : files;
    }
}

static inline int step(int square, int offset) { return mailbox_to_square[square_to_mailbox[square] + offset]; }

void eval_pawn_contacts(int square) {
  const int c = square_colour[square];
  const int* values = contact_values[piece_pawn];
  // White advances toward lower square numbers, so its pawns capture at -11 and -9, black's at 9
  // and 11.
  const int offsets[2] = {c == colour_white ? -11 : 9, c == colour_white ? -9 : 11};
  for (int offset : offsets) {
    const int t = step(square, offset);
    if (t < 0 || square_colour[t] == colour_empty) continue;
    contact_score[c] += values[square_colour[t] == c ? 6 + square_piece[t] : square_piece[t]];
  }
}

int eval_knight_activity(int square) {
  static const int offsets[8] = {-21, -19, -12, -8, 8, 12, 19, 21};
  const int c = square_colour[square];
  const int king = king_square[c ^ 1];
  const int* values = contact_values[piece_knight];
  int mobility = 0, zone = 0;
  for (int offset : offsets) {
    const int t = step(square, offset);
    if (t < 0) continue;
    // A square held by an own piece earns its defence value but neither mobility nor a zone hit.
    if (square_colour[t] == c) {
      contact_score[c] += values[6 + square_piece[t]];
      continue;
    }
    ++mobility;
    if (square_distance[t][king] <= 1) zone = 1;
    if (square_colour[t] != colour_empty) contact_score[c] += values[square_piece[t]];
  }
  // zone is a flag, so a knight reaching several zone squares still counts as one attacker.
  if (zone) {
    king_attack_counters[c].attackers += 1;
    king_attack_counters[c].attack_units += 1;
  }
  return mobility;
}

// The walk of a bishop, rook or queen. see_through is a mask of the own
// piece types the slider looks through (bit = type); behind such a piece
// only the king zone counts, at distance 1.
static int slider_activity(int square, int type, const int* offsets, int offset_count, int see_through, int units) {
  const int c = square_colour[square];
  const int king = king_square[c ^ 1];
  const int* values = contact_values[type];
  int mobility = 0, zone = 0;
  for (int i = 0; i < offset_count; ++i) {
    int xray = 0;
    for (int t = step(square, offsets[i]); t >= 0; t = step(t, offsets[i])) {
      const int colour = square_colour[t];
      if (colour == colour_empty) {
        if (xray == 0) {
          ++mobility;
          // In direct sight an empty square two king steps away is enough; enemy-held squares and
          // those behind an own piece need distance 1.
          if (square_distance[t][king] <= 2) zone = 1;
        } else if (square_distance[t][king] <= 1) {
          zone = 1;
        }
        continue;
      }
      if (colour != c) {
        if (square_distance[t][king] <= 1) zone = 1;
        if (xray == 0) {
          ++mobility;
          contact_score[c] += values[square_piece[t]];
        }
        break;
      }
      // Only the first own piece on a ray earns a contact value: a rook defending a rook adds
      // values[6 + 3], which is 4.
      if (xray == 0) contact_score[c] += values[6 + square_piece[t]];
      // Own pieces outside the mask, such as pawns and the king, end the ray, while several
      // see-through pieces in a row can be passed.
      if (!((see_through >> square_piece[t]) & 1)) break;
      ++xray;
    }
  }
  if (zone) {
    king_attack_counters[c].attackers += 1;
    king_attack_counters[c].attack_units += units;
  }
  return mobility;
}

static const int diagonal_steps[4] = {-11, -9, 9, 11};
static const int straight_steps[4] = {-10, -1, 1, 10};
static const int all_steps[8] = {-11, -10, -9, -1, 1, 9, 10, 11};

int eval_bishop_activity(int square) {
  return slider_activity(square, piece_bishop, diagonal_steps, 4, 1 << piece_queen, 1);
}

int eval_rook_activity(int square) {
  return slider_activity(square, piece_rook, straight_steps, 4, (1 << piece_rook) | (1 << piece_queen), 2);
}

int eval_queen_activity(int square) {
  return slider_activity(square, piece_queen, all_steps, 8, (1 << piece_bishop) | (1 << piece_rook), 4);
}
