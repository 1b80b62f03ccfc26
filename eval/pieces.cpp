/*
 * Adds up piece and king terms per colour. evaluate_pieces walks the piece lists, and the score
 * functions add to a running mg and eg pair that goes into mg_score and eg_score once the colour
 * is done. On the side they write shared totals: the invasion counters and contact_score grow by
 * addition, so they must be reset before a new evaluation. pawn_rank_table must already be filled
 * for the position, because the outpost, open-file and shelter tests read it.
 */
#include "eval/pieces.h"

#include "board/board.h"
#include "eval/activity.h"
#include "eval/hce_sums.h"
#include "eval/pawns.h"

// Square tables from white's view, a8 first; black reads them at the
// flipped square.
const int psq_knight_mg[64] = {
    -135, -25, -15, -10, -10, -15, -25, -135, -20, -10, 0,   5,   5,   0,   -10, -20, -5,  5,   15,  20,  20, 15,
    5,    -5,  -5,  5,   15,  20,  20,  15,   5,   -5,  -10, 0,   10,  15,  15,  10,  0,   -10, -20, -10, 0,  5,
    5,    0,   -10, -20, -35, -25, -15, -10,  -10, -15, -25, -35, -50, -40, -30, -25, -25, -30, -40, -50,
};
const int psq_knight_eg[64] = {
    -40, -30, -20, -15, -15, -20, -30, -40, -30, -20, -10, -5,  -5,  -10, -20, -30, -20, -10, 0,   5,   5, 0,
    -10, -20, -15, -5,  5,   10,  10,  5,   -5,  -15, -15, -5,  5,   10,  10,  5,   -5,  -15, -20, -10, 0, 5,
    5,   0,   -10, -20, -30, -20, -10, -5,  -5,  -10, -20, -30, -40, -30, -20, -15, -15, -20, -30, -40,
};
const int psq_bishop_mg[64] = {
    -8, -8, -6, -4, -4, -6, -8, -8, -8, 0,  -2, 0,  0,   -2,  0,   -8,  -6,  -2,  4,   2,   2, 4,
    -2, -6, -4, 0,  2,  8,  8,  2,  0,  -4, -4, 0,  2,   8,   8,   2,   0,   -4,  -6,  -2,  4, 2,
    2,  4,  -2, -6, -8, 0,  -2, 0,  0,  -2, 0,  -8, -18, -18, -16, -14, -14, -16, -18, -18,
};
const int psq_bishop_eg[64] = {
    -18, -12, -9, -6, -6,  -9, -12, -18, -12, -6, -3, 0,   0,   -3,  -6, -12, -9, -3, 0,   3,   3, 0,
    -3,  -9,  -6, 0,  3,   6,  6,   3,   0,   -6, -6, 0,   3,   6,   6,  3,   0,  -6, -9,  -3,  0, 3,
    3,   0,   -3, -9, -12, -6, -3,  0,   0,   -3, -6, -12, -18, -12, -9, -6,  -6, -9, -12, -18,
};
const int psq_rook_mg[64] = {
    -6, -3, 0, 3, 3, 0, -3, -6, -6, -3, 0, 3, 3, 0, -3, -6, -6, -3, 0, 3, 3, 0, -3, -6, -6, -3, 0, 3, 3, 0, -3, -6,
    -6, -3, 0, 3, 3, 0, -3, -6, -6, -3, 0, 3, 3, 0, -3, -6, -6, -3, 0, 3, 3, 0, -3, -6, -6, -3, 0, 3, 3, 0, -3, -6,
};
const int psq_queen_mg[64] = {
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  0,  0,  0,  0,  0,  0,  0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, -5, -5, -5, -5, -5, -5, -5, -5,
};
const int psq_queen_eg[64] = {
    -24, -16, -12, -8,  -8,  -12, -16, -24, -16, -8, -4, 0,   0,   -4,  -8,  -16, -12, -4,  0,   4,   4, 0,
    -4,  -12, -8,  0,   4,   8,   8,   4,   0,   -8, -8, 0,   4,   8,   8,   4,   0,   -8,  -12, -4,  0, 4,
    4,   0,   -4,  -12, -16, -8,  -4,  0,   0,   -4, -8, -16, -24, -16, -12, -8,  -8,  -12, -16, -24,
};
const int psq_king_mg[64] = {
    -40, -30, -50, -70, -70, -50, -30, -40, -30, -20, -40, -60, -60, -40, -20, -30, -20, -10, -30, -50, -50, -30,
    -10, -20, -10, 0,   -20, -40, -40, -20, 0,   -10, 0,   10,  -10, -30, -30, -10, 10,  0,   10,  20,  0,   -20,
    -20, 0,   20,  10,  30,  40,  20,  0,   0,   20,  40,  30,  40,  50,  30,  0,   10,  30,  50,  40,
};
const int psq_king_eg[64] = {
    -72, -48, -36, -24, -24, -36, -48, -72, -48, -24, -12, 0,   0,   -12, -24, -48, -36, -12, 0,   12,  12, 0,
    -12, -36, -24, 0,   12,  24,  24,  12,  0,   -24, -24, 0,   12,  24,  24,  12,  0,   -24, -36, -12, 0,  12,
    12,  0,   -12, -36, -48, -24, -12, 0,   0,   -12, -24, -48, -72, -48, -36, -24, -24, -36, -48, -72,
};
// Non-zero only on rows 2 to 4, so score_knight skips its pawn test elsewhere.
const int outpost_bonus[64] = {
    0, 0, 0, 0,  0,  0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 4, 5, 5, 4, 0, 0, 0, 2, 5, 10, 10, 5, 2, 0,
    0, 2, 5, 10, 10, 5, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  0,  0, 0, 0,
};

// By the number of the piece's own pawns, 0 to 8.
static const int knight_pawn_adjust[9] = {-20, -16, -12, -8, -4, 0, 4, 8, 12};
// Rooks lose value as own pawns increase, the reverse of knights; both tables cross zero at five
// pawns.
static const int rook_pawn_adjust[9] = {15, 12, 9, 6, 3, 0, -3, -6, -9};

// By the row of the file's rearmost own pawn (white: 0 = none, black: row
// minus 1, 6 = none).
static const int shelter_wing_white[7] = {-35, -20, -20, -20, -20, -10, 0};
// The middle file of a wing costs twice as much as the outer two. A pawn still on its home row,
// index 6 here and index 0 in the black tables, costs nothing.
static const int shelter_middle_white[7] = {-70, -40, -40, -40, -40, -20, 0};
static const int shelter_wing_black[7] = {0, -10, -20, -20, -20, -20, -35};
static const int shelter_middle_black[7] = {0, -20, -40, -40, -40, -40, -70};

static inline int abs_value(int v) { return v < 0 ? -v : v; }
static inline int bounded(int v, int lo, int hi) { return v < lo ? lo : v > hi ? hi : v; }

// Works in both directions: it turns a board square into a table square, and a white-view constant
// such as 58 (c1) into the square it stands for on the given side (c8 for black).
static inline int table_square(int square, int colour) { return colour == colour_white ? square : flip_square(square); }
static inline int in_enemy_half(int square, int colour) { return colour == colour_white ? square < 32 : square >= 32; }

// Manhattan distance to the enemy king.
static inline int king_closeness(int square, int colour) {
  // A larger result means farther away, which is why the callers subtract it.
  const int k = king_square[colour ^ 1];
  return abs_value(square_row(square) - square_row(k)) + abs_value(square_file(square) - square_file(k));
}

// The clamp keeps the result a valid index into the nine-entry adjust tables.
static inline int own_pawns(int colour) { return bounded(piece_count[colour][piece_pawn], 0, 8); }

static inline int holds(int square, int colour, int type) {
  return square_colour[square] == colour && square_piece[square] == type;
}

static inline void invade(int colour, int weight) {
  invasion_count[colour] += 1;
  invasion_weight[colour] += weight;
}

void score_knight(int s, int* mg, int* eg) {
  const int c = square_colour[s];
  const int ts = table_square(s, c);
  const int m = eval_knight_activity(s);
  // Shared by both phases. Activity 6, distance 5 and eight own pawns give 24 + 5 - 15 + 12 = 26.
  const int common = 4 * m + 5 - 3 * king_closeness(s, c) + knight_pawn_adjust[own_pawns(c)];
  *mg += psq_knight_mg[ts] + common;
  *eg += psq_knight_eg[ts] + common;
  if (ts == 57 || ts == 62) *mg -= 5;  // b1, g1 (b8, g8 for black)

  if (outpost_bonus[ts] != 0) {
    // No enemy pawn on a neighbouring file can ever come to attack the square.
    const int f = square_file(s), r = square_row(s);
    // Entries f and f + 2 are the neighbour files, because the table is shifted by one. For a
    // white knight on d5 (row 3), a black pawn on c5 passes the test but one on c6 (row 2) fails
    // it. Files without black pawns hold 7 and pass.
    const int safe = c == colour_white
                         ? pawn_rank_table[colour_black][f] >= r && pawn_rank_table[colour_black][f + 2] >= r
                         : pawn_rank_table[colour_white][f] <= r && pawn_rank_table[colour_white][f + 2] <= r;
    if (safe) *mg += outpost_bonus[ts];
  }
  if (in_enemy_half(s, c)) invade(c, 1);
}

void score_bishop(int s, int* mg, int* eg) {
  const int c = square_colour[s];
  const int ts = table_square(s, c);
  const int m = eval_bishop_activity(s);
  // Distance weighs twice as much in the middlegame. With activity 7 and distance 6, the terms
  // besides the square value are 35 - 16 - 12 = 7 for mg and 35 - 23 - 6 = 6 for eg.
  const int d = king_closeness(s, c);
  *mg += psq_bishop_mg[ts] + 5 * m - 16 - 2 * d;
  *eg += psq_bishop_eg[ts] + 5 * m - 23 - d;

  // Home squares, given as white's: c1 blocked by a pawn on d2 with a piece
  // on d3, f1 by e2 and e3. The flip gives black's c8, d7, d6 and so on.
  if (ts == 58 || ts == 61) {
    *mg -= 5;
    const int pawn_square = table_square(ts == 58 ? 51 : 52, c);
    const int block_square = table_square(ts == 58 ? 43 : 44, c);
    // The blocker may be of either colour; only the pawn has to be the bishop's own. This 50 comes
    // on top of the 5 for standing at home.
    if (holds(pawn_square, c, piece_pawn) && square_colour[block_square] != colour_empty) {
      *mg -= 50;
      *eg -= 50;
    }
  }
  // Trapped on a7/h7/a6/h6 by an enemy pawn on b6/g6/b5/g5 (mirrored for black).
  int trap_pawn = -1;
  if (ts == 8) trap_pawn = 17;
  else if (ts == 15) trap_pawn = 22;
  else if (ts == 16) trap_pawn = 25;
  else if (ts == 23) trap_pawn = 30;
  // The constants are white-view squares, so they are flipped back to the board before the lookup.
  // Only the pawn's presence is tested, not whether the bishop has another way out.
  if (trap_pawn >= 0 && holds(table_square(trap_pawn, c), c ^ 1, piece_pawn)) {
    *mg -= 100;
    *eg -= 100;
  }
  if (in_enemy_half(s, c)) invade(c, 1);
  // Plain assignment: with several bishops, the shade of the last one in the list remains.
  bishop_shade[c] = square_shade(s);
}

void score_rook(int s, int* mg, int* eg) {
  const int c = square_colour[s];
  const int ts = table_square(s, c);
  const int m = eval_rook_activity(s);
  const int d = king_closeness(s, c);
  // Added to both phases: 0 at five own pawns, -9 at eight and 15 with none.
  const int adjust = rook_pawn_adjust[own_pawns(c)];
  *mg += psq_rook_mg[ts] + 2 * m - 2 * d + adjust;
  *eg += 4 * m - d - 21 + adjust;
  if (square_row(ts) == 1) {  // seventh rank
    *mg += 20;
    *eg += 40;
  }

  const int f = square_file(s);
  // Uses the table's empty markers, 0 for white and 7 for black, so no scan of the file is needed.
  const int no_own_pawn =
      c == colour_white ? pawn_rank_table[colour_white][f + 1] == 0 : pawn_rank_table[colour_black][f + 1] == 7;
  if (no_own_pawn) {
    // These bonuses add up: on a file without pawns that also holds the enemy king, the rook gets
    // 20 + 20 for mg and 20 for eg. Enemy king closeness counts in the middlegame only.
    const int king_file = square_file(king_square[c ^ 1]);
    if (f == king_file) *mg += 20;
    else if (abs_value(f - king_file) == 1) *mg += 10;
    const int no_enemy_pawn =
        c == colour_white ? pawn_rank_table[colour_black][f + 1] == 7 : pawn_rank_table[colour_white][f + 1] == 0;
    const int open = no_enemy_pawn ? 20 : 10;
    *mg += open;
    *eg += open;
  }

  // Shut in behind the own king (white's squares; flipped for black).
  const int tk = table_square(king_square[c], c);
  // King on b1 or c1 with the rook on a1, b1 or a2, or king on f1 or g1 with the rook on g1, h1 or
  // h2.
  const int trapped = ((tk == 57 || tk == 58) && (ts == 56 || ts == 57 || ts == 48)) ||
                      ((tk == 61 || tk == 62) && (ts == 62 || ts == 63 || ts == 55));
  if (trapped) {
    *mg -= 50;
    *eg -= 50;
  } else if (in_enemy_half(s, c)) {
    // The else loses nothing, as the trapped squares all lie in the own half.
    invade(c, 2);
  }
}

void score_queen(int s, int* mg, int* eg) {
  const int c = square_colour[s];
  const int ts = table_square(s, c);
  const int m = eval_queen_activity(s);
  const int d = king_closeness(s, c);
  *mg += psq_queen_mg[ts] + m - 2 * d;
  *eg += psq_queen_eg[ts] + 2 * m - 4 * d;
  // The remaining terms concern a queen that has left home; d1 is neither on the seventh rank nor
  // in the enemy half, so leaving early drops only the minor-piece penalty.
  if (ts == 59) return;  // on d1 (d8)

  const int minor_at_home = holds(table_square(57, c), c, piece_knight) ||
                            holds(table_square(62, c), c, piece_knight) ||
                            holds(table_square(58, c), c, piece_bishop) || holds(table_square(61, c), c, piece_bishop);
  // Charged once, however many minors are still at home.
  if (minor_at_home) *mg -= 10;
  if (square_row(ts) == 1) {
    *mg += 10;
    *eg += 20;
  }
  if (in_enemy_half(s, c)) invade(c, 4);
}

// Starts from the king's square value and subtracts for gaps in its cover and for advancing enemy
// pawns. For a king on g1 with pawns on f2, g2 and h3 and a black pawn on g4: 50 - 10 for h3 - 30
// for g4 = 10.
int king_shelter_white(int k) {
  const int* P = pawn_rank_table[colour_white];
  const int* E = pawn_rank_table[colour_black];
  int v = psq_king_mg[k];
  const int f = square_file(k);
  if (f == 3 || f == 4) {
    // In the centre the shelter tables are not used; each of the three files around the king
    // without pawns of either colour costs 10.
    for (int x = f - 1; x <= f + 1; ++x)
      if (P[x + 1] == 0 && E[x + 1] == 7) v -= 10;
    return v;
  }
  // The three files are fixed by the wing, not centred on the king, so a king on c1 is judged by
  // the a, b and c files.
  const int first = f <= 2 ? 0 : 5;
  for (int x = first; x < first + 3; ++x) {
    const int row = bounded(P[x + 1], 0, 6);
    v += x == first + 1 ? shelter_middle_white[row] : shelter_wing_white[row];
    // E is the rearmost black pawn of the file, so an advanced pawn with another black pawn behind
    // it is not charged here. Row 5 is white's third rank, row 4 its fourth.
    if (E[x + 1] == 5) v -= 60;
    else if (E[x + 1] == 4) v -= 30;
  }
  return v;
}

// Black's version uses the flipped square value, and storm rows 2 and 3 in place of 5 and 4.
int king_shelter_black(int k) {
  const int* P = pawn_rank_table[colour_white];
  const int* E = pawn_rank_table[colour_black];
  int v = psq_king_mg[flip_square(k)];
  const int f = square_file(k);
  if (f == 3 || f == 4) {
    for (int x = f - 1; x <= f + 1; ++x)
      if (P[x + 1] == 0 && E[x + 1] == 7) v -= 10;
    return v;
  }
  const int first = f <= 2 ? 0 : 5;
  for (int x = first; x < first + 3; ++x) {
    // Shifts home row 1 to index 0 and the empty marker 7 to index 6, the most expensive entry.
    const int index = bounded(E[x + 1] - 1, 0, 6);
    v += x == first + 1 ? shelter_middle_black[index] : shelter_wing_black[index];
    if (P[x + 1] == 2) v -= 60;
    else if (P[x + 1] == 3) v -= 30;
  }
  return v;
}

void king_contacts(int k) {
  static const int offsets[8] = {-11, -10, -9, -1, 1, 9, 10, 11};
  const int c = square_colour[k];
  const int* values = contact_values[piece_king];
  for (int offset : offsets) {
    // The offsets belong to a board ten squares wide, where a step over the edge lands on a
    // negative entry instead of wrapping to the next row.
    const int t = mailbox_to_square[square_to_mailbox[k] + offset];
    if (t < 0 || square_colour[t] == colour_empty) continue;
    // The value row holds enemy piece types from index 0 and own ones from index 6.
    contact_score[c] += values[square_colour[t] == c ? 6 + square_piece[t] : square_piece[t]];
  }
}

void score_king(int c, int* mg, int* eg) {
  const int k = king_square[c];
  const int tk = table_square(k, c);
  const int f = square_file(k);
  // Castled: on the wing while the wing's corner holds no own piece and no rook.
  const int corner = f <= 2 ? table_square(56, c) : f >= 5 ? table_square(63, c) : -1;
  if (corner >= 0 && square_colour[corner] != c && square_piece[corner] != piece_rook) *mg += 40;
  *mg += c == colour_white ? king_shelter_white(k) : king_shelter_black(k);
  *eg += psq_king_eg[tk];
  // Writes to contact_score only, not to mg or eg.
  king_contacts(k);
}

void evaluate_pieces() {
  // The loop cannot count upwards, since white comes first and its index is the higher one; the
  // break after black ends it.
  for (int c = colour_white;; c = colour_black) {
    int mg = 0, eg = 0;
    for (int type = piece_knight; type <= piece_queen; ++type) {
      const int* list = piece_list[c][type];
      // A list ends at its first free slot or at list_slots, so a colour without this piece type
      // adds nothing.
      for (int i = 0; i < list_slots && list[i] != free_slot; ++i) {
        switch (type) {
          case piece_knight: score_knight(list[i], &mg, &eg); break;
          case piece_bishop: score_bishop(list[i], &mg, &eg); break;
          case piece_rook: score_rook(list[i], &mg, &eg); break;
          default: score_queen(list[i], &mg, &eg); break;
        }
      }
    }
    score_king(c, &mg, &eg);
    mg_score[c] += mg;
    eg_score[c] += eg;
    if (c == colour_black) break;
  }
}
