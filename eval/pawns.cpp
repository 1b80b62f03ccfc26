/*
 * Scores the pawn skeleton of both sides and caches it by pawn key. eval_pawn_stage rebuilds
 * pawn_rank_table and pawn_key, picks a slot by key modulo table size, and computes the entry only
 * if the stored key differs. The entry holds structure sums and passed-pawn sets; the values of
 * the passed pawns themselves are added afresh, as they depend on pieces outside the key.
 * pawn_hash and pawn_hash_entries start as null and 0 and must be set before the stage runs.
 */
#include "eval/pawns.h"

#include "board/board.h"
#include "board/keys.h"
#include "eval/hce_sums.h"
#include "eval/passed.h"

pawn_hash_entry* pawn_hash = nullptr;
uint32_t pawn_hash_entries = 0;

int pawn_rank_table[2][10];

// White's view, a8 first.
const int psq_pawn_mg[64] = {
    0,  0,   0,   0,   0,   0,  0,  0, -15, -5,  0,   5,   5, 0,  -5, -15, -15, -5,  0,   5,  5, 0,
    -5, -15, -15, -5,  0,   15, 15, 0, -5,  -15, -15, -5,  0, 25, 25, 0,   -5,  -15, -15, -5, 0, 15,
    15, 0,   -5,  -15, -15, -5, 0,  5, 5,   0,   -5,  -15, 0, 0,  0,  0,   0,   0,   0,   0,
};
const int psq_pawn_eg[64] = {
    0, 0, 0, 0, 0, 0, 0, 0, 5, 10, 15, 20, 20, 15, 10, 5, 4, 8, 12, 16, 16, 12, 8, 4, 3, 6, 9, 12, 12, 9, 6, 3,
    2, 4, 6, 8, 8, 6, 4, 2, 1, 2,  3,  4,  4,  3,  2,  1, 0, 0, 0,  -5, -5, 0,  0, 0, 0, 0, 0, 0,  0,  0, 0, 0,
};

uint64_t compute_pawn_key() {
  uint64_t key = 0;
  for (int c = 0; c < 2; ++c)
    for (int i = 0; i < list_slots && piece_list[c][piece_pawn][i] != free_slot; ++i)
      key ^= pawn_zobrist_keys[c][piece_list[c][piece_pawn][i]];
  pawn_key = key;
  return key;
}

// Rebuilds the table from nothing at each call. The empty values 0 and 7 are rows where no pawn
// can stand, so they cannot be mistaken for a pawn. The file + 1 offset lets neighbour lookups
// from the a and h files read a border entry instead of leaving the array.
void fill_pawn_rank_table() {
  for (int i = 0; i < 10; ++i) {
    pawn_rank_table[colour_white][i] = 0;
    pawn_rank_table[colour_black][i] = 7;
  }
  uint64_t key = 0;
  const int* list = piece_list[colour_black][piece_pawn];
  for (int i = 0; i < list_slots && list[i] != free_slot; ++i) {
    const int s = list[i];
    key ^= pawn_zobrist_keys[colour_black][s];
    int& rear = pawn_rank_table[colour_black][square_file(s) + 1];
    if (square_row(s) < rear) rear = square_row(s);
  }
  list = piece_list[colour_white][piece_pawn];
  for (int i = 0; i < list_slots && list[i] != free_slot; ++i) {
    const int s = list[i];
    key ^= pawn_zobrist_keys[colour_white][s];
    int& rear = pawn_rank_table[colour_white][square_file(s) + 1];
    if (square_row(s) > rear) rear = square_row(s);
  }
  pawn_key = key;
}

// Off-board squares answer 0, so callers may probe s - 16 or s + 16 unchecked.
static inline int pawn_on(int s) { return s >= 0 && s < 64 && square_piece[s] == piece_pawn; }
static inline int pawn_of(int s, int colour) { return pawn_on(s) && square_colour[s] == colour; }

// Pawns of a colour on the files next to `file`, rows first_row..last_row.
static int neighbour_pawns(int colour, int file, int first_row, int last_row) {
  int n = 0;
  for (int row = first_row; row <= last_row; ++row) {
    if (file > 0 && pawn_of(row * 8 + file - 1, colour)) ++n;
    if (file < 7 && pawn_of(row * 8 + file + 1, colour)) ++n;
  }
  return n;
}

pawn_terms pawn_structure_white(int s) {
  const int f = square_file(s), r = square_row(s);
  const int* P = pawn_rank_table[colour_white];
  const int* E = pawn_rank_table[colour_black];
  const int L = P[f], R = P[f + 2], own = P[f + 1];
  pawn_terms t = {psq_pawn_mg[s], psq_pawn_eg[s] + 30, 0, 0};
  int backward = 0;

  // Only a pawn with an own pawn behind it pays: with pawns on e2 and e4, own is 6 for both, so e4
  // (row 4) is charged and e2 is not.
  if (own > r) {  // doubled
    t.mg -= 10;
    t.eg -= 20;
  }
  if (L == 0 && R == 0) {
    t.mg -= 10;
    t.eg -= 20;
    t.isolated = 1;
  } else if (L < r && R < r) {
    // Here the rearmost pawns of both neighbour files are ahead, an empty file (0) counting as far
    // ahead. From row 6 the double step reaches row 4, so a neighbour there makes the pawn
    // backward only if a pawn of either colour stands on one of the two squares ahead.
    if (r == 6) backward = (L <= 3 && R <= 3) || ((L == 4 || R == 4) && (pawn_on(s - 8) || pawn_on(s - 16)));
    else backward = (L + 1 < r && R + 1 < r) || ((L + 1 == r || R + 1 == r) && pawn_on(s - 8));
    if (backward) {
      t.mg -= 8;
      t.eg -= 10;
    }
  }

  // E holds black's smallest row, so a value above r puts all black pawns of this file behind the
  // pawn; the 7 of an empty file passes too. Returning here means the pawn is neither passed nor a
  // candidate.
  if (!(E[f + 1] > r)) return t;  // a black pawn in front: not half-open
  if (t.isolated) t.mg -= 10;
  if (backward) t.mg -= 8;

  // Black pawns level with this one or already behind it can no longer guard its path. Only the
  // flag is set; the bonus comes from eval_white_passed_pawn.
  if (E[f] >= r && E[f + 2] >= r) {
    t.passed = 1;
    return t;
  }

  // Candidate test. A black pawn attacks s from s - 9 or s - 7 and a white one guards it from s +
  // 7 or s + 9; the file tests keep these offsets from wrapping round the board edge.
  int attackers = 0, defenders = 0;
  if (f > 0) {
    attackers += pawn_of(s - 9, colour_black);
    defenders += pawn_of(s + 7, colour_white);
  }
  if (f < 7) {
    attackers += pawn_of(s - 7, colour_black);
    defenders += pawn_of(s + 9, colour_white);
  }
  if (defenders < attackers) return t;
  // Weighs black pawns ahead on the neighbour files against white ones level or behind. On row 3,
  // F = 3 gives 20 and 40 points.
  const int sentries = neighbour_pawns(colour_black, f, 0, r - 1);
  const int supporters = neighbour_pawns(colour_white, f, r, 7);
  if (supporters >= sentries) {
    const int F = passed_rank_factor[7 - r];
    t.mg += 5 * F + 5;
    t.eg += 10 * F + 10;
  }
  return t;
}

// Takes the same steps with rows reversed: black's rearmost row is its smallest, 7 means no pawn,
// and a step forward adds 8. The starting-row rule differs from white's, so a change there cannot
// simply be mirrored.
pawn_terms pawn_structure_black(int s) {
  const int f = square_file(s), r = square_row(s);
  const int* P = pawn_rank_table[colour_black];
  const int* W = pawn_rank_table[colour_white];
  const int L = P[f], R = P[f + 2], own = P[f + 1];
  pawn_terms t = {psq_pawn_mg[flip_square(s)], psq_pawn_eg[flip_square(s)] + 30, 0, 0};
  int backward = 0;

  if (own < r) {
    t.mg -= 10;
    t.eg -= 20;
  }
  if (L == 7 && R == 7) {
    t.mg -= 10;
    t.eg -= 20;
    t.isolated = 1;
  } else if (L > r && R > r) {
    if (r == 1) {
      // Not the mirror of white's starting-row rule: the second test looks
      // at the left file's black pawn and the right file's white pawn.
      if (L >= 4 && R >= 4) backward = 1;
      else if (L == 3 || W[f + 2] == 3) backward = pawn_on(s + 8) || pawn_on(s + 16);
      else backward = R == 3 && W[f] >= 2 && W[f] <= 4;
    } else {
      // A pawn on row 2 with its nearest neighbour on row 3 meets L - 1 == r or R - 1 == r, so it
      // is backward only if a pawn blocks s + 8.
      backward = (L - 1 > r && R - 1 > r) || ((L - 1 == r || R - 1 == r) && pawn_on(s + 8));
    }
    if (backward) {
      t.mg -= 8;
      t.eg -= 10;
    }
  }

  if (!(W[f + 1] < r)) return t;
  if (t.isolated) t.mg -= 10;
  if (backward) t.mg -= 8;

  if (W[f] <= r && W[f + 2] <= r) {
    t.passed = 1;
    return t;
  }

  int attackers = 0, defenders = 0;
  if (f > 0) {
    attackers += pawn_of(s + 7, colour_white);
    defenders += pawn_of(s - 9, colour_black);
  }
  if (f < 7) {
    attackers += pawn_of(s + 9, colour_white);
    defenders += pawn_of(s - 7, colour_black);
  }
  if (defenders < attackers) return t;
  const int sentries = neighbour_pawns(colour_white, f, r + 1, 7);
  const int supporters = neighbour_pawns(colour_black, f, 0, r);
  if (supporters >= sentries) {
    const int F = passed_rank_factor[r];
    t.mg += 5 * F + 5;
    t.eg += 10 * F + 10;
  }
  return t;
}

// Overwrites whatever the slot held, and needs pawn_rank_table filled for this position. One
// isolated set serves both colours because a square holds at most one pawn.
static void compute_pawn_entry(pawn_hash_entry* e) {
  *e = {};
  e->key = pawn_key;
  const int* list = piece_list[colour_white][piece_pawn];
  for (int i = 0; i < list_slots && list[i] != free_slot; ++i) {
    const pawn_terms t = pawn_structure_white(list[i]);
    e->white_mg += t.mg;
    e->white_eg += t.eg;
    if (t.passed) e->white_passed |= 1ULL << list[i];
    if (t.isolated) e->isolated |= 1ULL << list[i];
  }
  list = piece_list[colour_black][piece_pawn];
  for (int i = 0; i < list_slots && list[i] != free_slot; ++i) {
    const pawn_terms t = pawn_structure_black(list[i]);
    e->black_mg += t.mg;
    e->black_eg += t.eg;
    if (t.passed) e->black_passed |= 1ULL << list[i];
    if (t.isolated) e->isolated |= 1ULL << list[i];
  }
}

void eval_pawn_stage() {
  fill_pawn_rank_table();
  pawn_hash_entry* e = &pawn_hash[pawn_key % pawn_hash_entries];
  // Different pawn configurations can share a slot; comparing the full key tells them apart.
  if (e->key != pawn_key) compute_pawn_entry(e);

  mg_score[colour_white] += e->white_mg;
  eg_score[colour_white] += e->white_eg;
  mg_score[colour_black] += e->black_mg;
  eg_score[colour_black] += e->black_eg;

  // Each round clears the lowest set bit, so each passed pawn is visited once.
  for (uint64_t bits = e->white_passed; bits; bits &= bits - 1) {
    const int s = __builtin_ctzll(bits);
    int mg = 0, eg = 0;
    eval_white_passed_pawn(s, &mg, &eg, (int)((e->isolated >> s) & 1));
    mg_score[colour_white] += mg;
    eg_score[colour_white] += eg;
  }
  for (uint64_t bits = e->black_passed; bits; bits &= bits - 1) {
    const int s = __builtin_ctzll(bits);
    int mg = 0, eg = 0;
    eval_black_passed_pawn(s, &mg, &eg, (int)((e->isolated >> s) & 1));
    mg_score[colour_black] += mg;
    eg_score[colour_black] += eg;
  }
}
