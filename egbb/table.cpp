/*
 * Numbers bitbase positions and turns the numbers back into positions. A material name is parsed
 * into an ending with the stronger side as white and a fixed order of slots, and that order drives
 * both directions of the numbering. Colours must be swapped where needed before a position is
 * indexed. Indexing uses board symmetry to confine the white king to a small region, and decoding
 * accepts an index only when indexing its position gives the same number back.
 */
#include "egbb/table.h"

#include <cstring>

namespace {

// A letter's place in this string equals its eg_kind value, so the order must match that enum.
const char kind_letters[] = "KQRBNP";

// The eight board symmetries: bit 0 mirrors the files, bit 1 the ranks,
// bit 2 exchanges files and ranks (after the mirrors).
int transform(int t, int s) {
  // With t = 5, b1 (1) is mirrored to g1 and then exchanged to a7 (48).
  int f = s & 7, r = s >> 3;
  if (t & 1) f = 7 - f;
  if (t & 2) r = 7 - r;
  if (t & 4) {
    const int x = f;
    f = r;
    r = x;
  }
  return r * 8 + f;
}

struct symmetry_tables {
  uint8_t image[8][64];
  int8_t triangle[64];   // 0..9 for a1-d1-d4, else -1
  int8_t left_half[64];  // 0..31 for the files a-d, else -1
};

// Built on the first call and only read afterwards.
const symmetry_tables& symmetries() {
  static const symmetry_tables tables = [] {
    symmetry_tables t{};
    for (int k = 0; k < 8; ++k)
      for (int s = 0; s < 64; ++s) t.image[k][s] = (uint8_t)transform(k, s);
    int n = 0;
    for (int s = 0; s < 64; ++s) {
      const int f = s & 7, r = s >> 3;
      // Numbers follow square order: a1..d1 get 0..3, b2..d2 get 4..6, c3 and d3 get 7 and 8, d4
      // gets 9.
      t.triangle[s] = (int8_t)((f <= 3 && r <= f) ? n++ : -1);
      t.left_half[s] = (int8_t)(f <= 3 ? r * 4 + f : -1);
    }
    return t;
  }();
  return tables;
}

// Strength order of the letters after the king: queen first, pawn last.
int letter_rank(char c) {
  const char* p = std::strchr(kind_letters, c);
  // 99 lies above eg_pawn, which is how eg_ending_from_name recognises an unknown letter.
  return p ? (int)(p - kind_letters) : 99;
}

// -1 when side a is stronger than side b, 1 when weaker, 0 when equal;
// sides given as kinds sorted strongest first.
int compare_sides(const int* a, int na, const int* b, int nb) {
  // The number of men decides before their kinds, so two knights rank above a single queen.
  if (na != nb) return na > nb ? -1 : 1;
  for (int i = 0; i < na; ++i)
    if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
  return 0;
}

// The non-king men of one colour as kinds, strongest first.
int side_kinds(const uint8_t* codes, int count, int colour, int* kinds) {
  // Looping over kinds on the outside does the sorting, and like men each get their own entry.
  int n = 0;
  for (int kind = eg_queen; kind <= eg_pawn; ++kind)
    for (int i = 0; i < count; ++i)
      if (codes[i] == eg_code(colour, kind)) kinds[n++] = kind;
  return n;
}

}  // namespace

uint64_t eg_material_of(const uint8_t* codes, int count) {
  // Three bits per code: up to seven men of one kind.
  uint64_t key = 0;
  // A sum does not depend on the order of the men. KQK gives 1 + 8 + 2^18 = 262153; the highest
  // code, 12, starts at bit 33, hence the 64-bit shift.
  for (int i = 0; i < count; ++i) key += 1ull << (3 * (codes[i] - 1));
  return key;
}

// Returns 0 for a name that is not 2 to eg_most_men known letters, starting with K and holding
// exactly two; e is written only after these checks.
int eg_ending_from_name(const char* name, eg_ending* e) {
  const int length = (int)std::strlen(name);
  if (length < 2 || length > eg_most_men || name[0] != 'K') return 0;
  const char* second = std::strchr(name + 1, 'K');
  if (!second || std::strchr(second + 1, 'K')) return 0;
  uint8_t codes[eg_most_men];
  int count = 0;
  for (int i = 0; i < length; ++i) {
    const int kind = letter_rank(name[i]);
    if (kind > eg_pawn) return 0;
    codes[count++] = (uint8_t)eg_code(name + i >= second ? 1 : 0, kind);
  }
  int white[eg_most_men], black[eg_most_men];
  int nw = side_kinds(codes, count, 0, white), nb = side_kinds(codes, count, 1, black);
  // Makes the stronger side white whichever way the name was given: KKQ becomes KQK.
  if (compare_sides(white, nw, black, nb) > 0) {
    int t[eg_most_men];
    std::memcpy(t, white, sizeof t);
    std::memcpy(white, black, sizeof t);
    std::memcpy(black, t, sizeof t);
    const int x = nw;
    nw = nb;
    nb = x;
  }
  std::memset(e, 0, sizeof *e);
  e->men = count;
  int n = 0;
  // Slot 0 must be the white king, since eg_index and eg_decode reduce that slot by symmetry and
  // give the others 64 squares each.
  e->slot_code[n++] = (uint8_t)eg_code(0, eg_king);
  e->slot_code[n++] = (uint8_t)eg_code(1, eg_king);
  for (int i = 0; i < nw; ++i) e->slot_code[n++] = (uint8_t)eg_code(0, white[i]);
  for (int i = 0; i < nb; ++i) e->slot_code[n++] = (uint8_t)eg_code(1, black[i]);
  int c = 0;
  e->name[c++] = 'K';
  for (int i = 0; i < nw; ++i) e->name[c++] = kind_letters[white[i]];
  e->name[c++] = 'K';
  for (int i = 0; i < nb; ++i) e->name[c++] = kind_letters[black[i]];
  e->name[c] = 0;
  for (int i = 2; i < count; ++i)
    if (eg_kind_of(e->slot_code[i]) == eg_pawn) e->has_pawns = 1;
  // Two sides to move times the king region, then 64 for each further man: KQK has 2 * 10 * 64 *
  // 64 = 81920 positions, KPK 2 * 32 * 64 * 64 = 262144.
  e->positions = 2ull * (e->has_pawns ? 32 : 10);
  for (int i = 1; i < count; ++i) e->positions *= 64;
  e->material = eg_material_of(e->slot_code, count);
  return 1;
}

int eg_needs_colour_swap(const eg_position& p) {
  int white[eg_most_men], black[eg_most_men];
  const int nw = side_kinds(p.code, p.men, 0, white), nb = side_kinds(p.code, p.men, 1, black);
  // Equal sides need no swap, so in an ending such as KRKR both colours keep their places.
  return compare_sides(white, nw, black, nb) > 0;
}

eg_position eg_swap_colours(const eg_position& p) {
  eg_position q;
  eg_clear(&q);
  for (int i = 0; i < p.men; ++i) {
    const int c = p.code[i];
    // XOR 56 flips the rank and keeps the file, e2 (12) to e7 (52), so pawns still advance in
    // their new colour's direction.
    eg_put(&q, c >= 7 ? c - 6 : c + 6, p.square[i] ^ 56);
  }
  q.side = p.side ^ 1;
  return q;
}

// The buffer needs one byte per man plus the ending zero.
void eg_name_of(const eg_position& p, char* name) {
  const eg_position q = eg_needs_colour_swap(p) ? eg_swap_colours(p) : p;
  int white[eg_most_men], black[eg_most_men];
  const int nw = side_kinds(q.code, q.men, 0, white), nb = side_kinds(q.code, q.men, 1, black);
  int c = 0;
  name[c++] = 'K';
  for (int i = 0; i < nw; ++i) name[c++] = kind_letters[white[i]];
  name[c++] = 'K';
  for (int i = 0; i < nb; ++i) name[c++] = kind_letters[black[i]];
  name[c] = 0;
}

// The position must have exactly the ending's material, already colour-swapped; otherwise slots
// stay unfilled.
uint64_t eg_index(const eg_ending& e, const eg_position& p) {
  const symmetry_tables& sym = symmetries();
  // Men in slot order: the first unused man with each slot's code.
  uint8_t squares[eg_most_men];
  // One bit per man keeps two like men from filling the same slot twice. They take their slots in
  // list order, so exchanging them can give another index.
  uint8_t used = 0;
  for (int s = 0; s < e.men; ++s)
    for (int i = 0; i < p.men; ++i)
      if (!(used & (1 << i)) && p.code[i] == e.slot_code[s]) {
        used |= (uint8_t)(1 << i);
        squares[s] = p.square[i];
        break;
      }
  // Pawns have a direction, so with them only the identity and the file mirror may be used.
  const int transforms = e.has_pawns ? 2 : 8;
  const int8_t* region = e.has_pawns ? sym.left_half : sym.triangle;
  const uint64_t regions = e.has_pawns ? 32 : 10;
  uint64_t best = ~0ull;
  for (int t = 0; t < transforms; ++t) {
    const int king = region[sym.image[t][squares[0]]];
    if (king < 0) continue;
    uint64_t index = (uint64_t)p.side * regions + (uint64_t)king;
    for (int s = 1; s < e.men; ++s) index = index * 64 + sym.image[t][squares[s]];
    // A king on the a1-d4 diagonal fits the region under two symmetries, and the smaller index is
    // kept. In KQK, white to move, Ka1, Qh8 and black king a3 give 16 * 64 + 63 = 1087, while the
    // exchanged board, with c1 for a3, gives 2 * 64 + 63 = 191.
    if (index < best) best = index;
  }
  return best;
}

// When this returns false, p may already be partly filled and must not be used.
bool eg_decode(const eg_ending& e, uint64_t index, eg_position* p) {
  if (index >= e.positions) return false;
  const symmetry_tables& sym = symmetries();
  uint8_t squares[eg_most_men];
  // Undoes the numbering from the last slot: 191 in KQK gives 63 (h8), then 2 (c1), leaving 0 for
  // Ka1 with white to move.
  for (int s = e.men - 1; s >= 1; --s) {
    squares[s] = (uint8_t)(index % 64);
    index /= 64;
  }
  const uint64_t regions = e.has_pawns ? 32 : 10;
  const int king = (int)(index % regions);
  const int side = (int)(index / regions);
  const int8_t* region = e.has_pawns ? sym.left_half : sym.triangle;
  // The search ends because king is below regions and each such number occurs in the region table.
  int king_square = 0;
  while (region[king_square] != king) ++king_square;
  squares[0] = (uint8_t)king_square;
  eg_clear(p);
  for (int s = 0; s < e.men; ++s) {
    // Tested before eg_put, which would overwrite the first man on the board.
    if (p->board[squares[s]]) return false;
    if (eg_kind_of(e.slot_code[s]) == eg_pawn && (squares[s] < 8 || squares[s] >= 56)) return false;
    eg_put(p, e.slot_code[s], squares[s]);
  }
  p->side = side;
  if (eg_in_check(*p, side ^ 1)) return false;
  // index was divided away above, so it is rebuilt. Of several symmetric numbers the smallest
  // passes: in KQK 191 is accepted and 1087 refused.
  uint64_t own = (uint64_t)side * regions + (uint64_t)king;
  for (int s = 1; s < e.men; ++s) own = own * 64 + squares[s];
  return eg_index(e, *p) == own;
}

int eg_all_endings(eg_ending* out, int capacity) {
  // Fewer men first; within one count, pawnless before pawns, and among
  // endings with pawns those with more pawns last (a promotion leads from
  // more pawns to fewer).
  const char* names[] = {"KQK",  "KRK",  "KBK",  "KNK",  "KPK",  "KQQK", "KQRK", "KQBK", "KQNK", "KRRK", "KRBK", "KRNK",
                         "KBBK", "KBNK", "KNNK", "KQKQ", "KQKR", "KQKB", "KQKN", "KRKR", "KRKB", "KRKN", "KBKB", "KBKN",
                         "KNKN", "KQPK", "KRPK", "KBPK", "KNPK", "KQKP", "KRKP", "KBKP", "KNKP", "KPPK", "KPKP"};
  int n = 0;
  for (const char* name : names)
    if (n < capacity && eg_ending_from_name(name, &out[n])) ++n;
  return n;
}
