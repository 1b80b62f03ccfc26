#include "board/movegen.h"

#include <bit>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "board/rays.h"
#include "board/see.h"
#include "board/move_order.h"

scored_move move_stack[move_stack_size];
int ply_move_start[max_ply + 1];
const int piece_value[6] = {75, 350, 350, 525, 1000, 0};

// A full ply can add up to four entries at once (promotions); entries that
// would pass the end of the move stack are dropped, which only a line far
// deeper than any search could reach.
static inline bool stack_has_room(int n) { return n + 4 <= move_stack_size; }

static inline bool on_last_rank(int to, int side) { return side == colour_white ? to <= 7 : to >= 56; }

int is_risky_capture(packed_move move) {
  const int from = move_from(move), to = move_to(move);
  const int victim = square_piece[to], mover = square_piece[from];
  if (exchange_value[victim] >= exchange_value[mover]) return 0;
  const int file = to & 7, row = to >> 3;
  if (square_colour[to] == colour_black) {
    // Black pawns defending from the rank above; a victim on rank 8 has none.
    if (row == 0) return 0;
    if (file != 0 && square_piece[to - 9] == piece_pawn && square_colour[to - 9] == colour_black) return 1;
    if (file != 7 && square_piece[to - 7] == piece_pawn && square_colour[to - 7] == colour_black) return 1;
  } else if (square_colour[to] == colour_white) {
    if (row == 7) return 0;
    if (file != 0 && square_piece[to + 7] == piece_pawn && square_colour[to + 7] == colour_white) return 1;
    if (file != 7 && square_piece[to + 9] == piece_pawn && square_colour[to + 9] == colour_white) return 1;
  }
  return 0;
}

static inline void push_promotions(int& n, int from, int to, int flags) {
  static const int promotion_score[5] = {0, 2100000, 2200000, 2300000, 4000000};
  for (int p = 1; p <= 4; ++p) {
    move_stack[n].move = make_move_word(from, to, p, flags | move_promotion);
    move_stack[n].score = promotion_score[p];
    ++n;
  }
}

static inline int capture_score(packed_move move, int from, int to, int risky_score_base) {
  // risky_score_base < 0 selects the capture list's -1 for risky captures.
  if (is_risky_capture(move))
    return risky_score_base < 0 ? -1
                                : risky_score_base + piece_value[square_piece[to]] - piece_value[square_piece[from]];
  return 3000000 + 16 * square_piece[to] - square_piece[from];
}

// A capture by a piece other than a pawn, scored as capture_score does.
static inline void push_piece_capture(int& n, int from, int to, int risky_score_base) {
  if (!stack_has_room(n)) return;
  const packed_move move = make_move_word(from, to, 0, move_capture);
  move_stack[n].move = move;
  move_stack[n].score = capture_score(move, from, to, risky_score_base);
  ++n;
}

namespace {

// What a quiet move's ordering score depends on besides the move itself:
// the mate killer, the killers of this ply and of two plies up, and the
// countermove of the last move (0 when none), read once per generation.
struct quiet_context {
  packed_move mate, killer0, killer0_up, killer1, killer1_up, counter;
  bool two_up;
  // The from-squares of those of them that are moves.
  uint64_t from_squares;
#if defined(__SSE2__)
  // The squares (low 16 bits) of the mate killer, killer 0, killer 0 of two
  // plies up, killer 1 and killer 1 of two plies up in 16-bit lanes 0..4, in
  // the order they rank; the lanes of two plies up (when there are none)
  // and lanes 5..7 hold 0xFFFF, the squares of no move.
  __m128i killer_squares;
#endif
};

// The scores of the killers in the order they rank.
constexpr int killer_scores[5] = {5000000, 2900000, 2600000, 2500000, 2400000};

inline quiet_context read_quiet_context() {
  quiet_context c{};
  c.mate = mate_killer[ply];
  c.killer0 = killer_moves[0][ply];
  c.killer1 = killer_moves[1][ply];
  c.two_up = ply >= 3;
  if (c.two_up) {
    c.killer0_up = killer_moves[0][ply - 2];
    c.killer1_up = killer_moves[1][ply - 2];
  }
  if (ply >= 1 && game_ply >= 1) {
    const int t = move_to(undo_stack[game_ply - 1].move);
    if (t >= 0 && t < 64) {
      const int type = square_piece[t];
      if (type < 6) c.counter = countermove_table[type][t];
    }
  }
  const packed_move listed[6] = {c.mate, c.killer0, c.killer0_up, c.killer1, c.killer1_up, c.counter};
  for (const packed_move m : listed)
    if (m != no_move) c.from_squares |= square_bit(move_from(m));
#if defined(__SSE2__)
  const int none = 0xFFFF;
  c.killer_squares =
      _mm_setr_epi16((int16_t)(c.mate & 0xffff), (int16_t)(c.killer0 & 0xffff),
                     (int16_t)(c.two_up ? c.killer0_up & 0xffff : none), (int16_t)(c.killer1 & 0xffff),
                     (int16_t)(c.two_up ? c.killer1_up & 0xffff : none), (int16_t)none, (int16_t)none, (int16_t)none);
#endif
  return c;
}

#if !defined(__SSE2__)
inline bool same_squares(packed_move a, packed_move b) { return ((a ^ b) & 0xffff) == 0; }
#endif

// A quiet move never has the squares 0xFFFF (nor a8 to a8, those of an
// empty killer slot). A move from a square that no killer and not the
// countermove leaves, as most are, scores its history alone (a test that
// the generator's loops make once per piece).
inline int quiet_score(packed_move move, int from, int to, const quiet_context& c) {
  if (!(c.from_squares >> from & 1)) return history_scores[from][to];
#if defined(__SSE2__)
  // The five comparisons at once; the first killer that matches ranks.
  const int hit = _mm_movemask_epi8(_mm_cmpeq_epi16(c.killer_squares, _mm_set1_epi16((int16_t)(move & 0xffff))));
  if (hit) return killer_scores[std::countr_zero((unsigned)hit) / 2];
#else
  if (same_squares(move, c.mate)) return killer_scores[0];
  if (same_squares(move, c.killer0)) return killer_scores[1];
  if (c.two_up && same_squares(move, c.killer0_up)) return killer_scores[2];
  if (same_squares(move, c.killer1)) return killer_scores[3];
  if (c.two_up && same_squares(move, c.killer1_up)) return killer_scores[4];
#endif
  int score = history_scores[from][to];
  if (c.counter != 0 && c.counter == move) score += 100000;
  return score;
}

// A move to an empty square that is not a promotion.
inline void push_quiet(int& n, int from, int to, int flags, const quiet_context& c) {
  if (!stack_has_room(n)) return;
  const packed_move move = make_move_word(from, to, 0, flags);
  move_stack[n].move = move;
  move_stack[n].score = quiet_score(move, from, to, c);
  ++n;
}

// Any move of the full list: promotions, captures (risky ones after the
// killers) and quiet moves.
inline void push_any(int& n, int from, int to, int flags, const quiet_context& c) {
  if (!stack_has_room(n)) return;
  if (flags >= (int)move_pawn && on_last_rank(to, side_to_move)) {
    push_promotions(n, from, to, flags);
    return;
  }
  const packed_move move = make_move_word(from, to, 0, flags);
  move_stack[n].move = move;
  move_stack[n].score =
      square_piece[to] != piece_empty ? capture_score(move, from, to, 1000000) : quiet_score(move, from, to, c);
  ++n;
}

// A move of the capture list (captures and promotions), entry n.
inline void push_capture(int& n, int from, int to, int flags) {
  if (!stack_has_room(n)) return;
  if (on_last_rank(to, side_to_move)) {
    push_promotions(n, from, to, flags);
    return;
  }
  const packed_move move = make_move_word(from, to, 0, flags);
  int score;
  if (flags & move_en_passant) {
    // The victim of an en-passant capture is not on the to-square: score it
    // as a pawn taking a pawn, which is never risky.
    score = 3000000 + 16 * piece_pawn - piece_pawn;
  } else {
    score = capture_score(move, from, to, -1);
  }
  move_stack[n].move = move;
  move_stack[n].score = score;
  ++n;
}

}  // namespace

void push_generated_move(int from, int to, int flags) {
  push_any(ply_move_start[ply + 1], from, to, flags, read_quiet_context());
}

void push_capture_move(int from, int to, int flags) { push_capture(ply_move_start[ply + 1], from, to, flags); }

static void generate_en_passant(void (*push)(int, int, int)) {
  const int e = ep_square;
  if (e < 0) return;
  const int file = e & 7;
  const int flags = move_pawn | move_capture | move_en_passant;
  if (side_to_move == colour_white) {
    if (file != 0 && e + 7 < 64 && square_piece[e + 7] == piece_pawn && square_colour[e + 7] == colour_white)
      push(e + 7, e, flags);
    if (file != 7 && e + 9 < 64 && square_piece[e + 9] == piece_pawn && square_colour[e + 9] == colour_white)
      push(e + 9, e, flags);
  } else {
    if (file != 0 && e - 9 >= 0 && square_piece[e - 9] == piece_pawn && square_colour[e - 9] == colour_black)
      push(e - 9, e, flags);
    if (file != 7 && e - 7 >= 0 && square_piece[e - 7] == piece_pawn && square_colour[e - 7] == colour_black)
      push(e - 7, e, flags);
  }
}

void generate_moves() {
  // The end of the list is kept in a local while the pieces are listed (a
  // reference to the shared table would be stored and read again with every
  // move) and written back before the en-passant captures.
  int n = ply_move_start[ply];
  const int s = side_to_move, x = side_not_to_move;
  const int pawn_capture = move_pawn | move_capture;
  const quiet_context c = read_quiet_context();

  const int* pawns = piece_list[s][piece_pawn];
  for (int i = 0; i < piece_count[s][piece_pawn]; ++i) {
    const int p = pawns[i];
    const int file = p & 7;
    if (s == colour_white) {
      if (file != 0 && square_colour[p - 9] == colour_black) push_any(n, p, p - 9, pawn_capture, c);
      if (file != 7 && square_colour[p - 7] == colour_black) push_any(n, p, p - 7, pawn_capture, c);
      if (square_piece[p - 8] == piece_empty) {
        push_any(n, p, p - 8, move_pawn, c);
        if (p >= 48 && square_piece[p - 16] == piece_empty) push_quiet(n, p, p - 16, move_pawn | move_double_push, c);
      }
    } else {
      if (file != 0 && square_colour[p + 7] == colour_white) push_any(n, p, p + 7, pawn_capture, c);
      if (file != 7 && square_colour[p + 9] == colour_white) push_any(n, p, p + 9, pawn_capture, c);
      if (square_piece[p + 8] == piece_empty) {
        push_any(n, p, p + 8, move_pawn, c);
        if (p <= 15 && square_piece[p + 16] == piece_empty) push_quiet(n, p, p + 16, move_pawn | move_double_push, c);
      }
    }
  }

  for (int type = piece_knight; type <= piece_king; ++type) {
    const int* list = piece_list[s][type];
    for (int i = 0; i < list_slots && list[i] != free_slot; ++i) {
      const int q = list[i];
      const int kind = square_piece[q];
      if (kind == piece_pawn || kind > piece_king) continue;
      if (kind == piece_knight || kind == piece_king) {
        // Lowest square first, which is the order of the piece's directions.
        for (uint64_t to = kind == piece_knight ? rays.knight[q] : rays.king[q]; to; to &= to - 1) {
          const int t = std::countr_zero(to);
          if (square_piece[t] == piece_empty) push_quiet(n, q, t, 0, c);
          else if (square_colour[t] == x) push_piece_capture(n, q, t, 1000000);
        }
        continue;
      }
      // A slider's moves on each line, nearest square first, then the
      // capture of the piece that ends the line, if it is the opponent's.
      // The lines toward a8 (ray numbers 0..3: the nearest square is the
      // highest) come before those toward h1, as in the piece's directions.
      const unsigned lines = slider_ray_bits(kind);
      for (unsigned left = lines & 0x0fu; left; left &= left - 1) {
        const int r = std::countr_zero(left);
        const uint64_t ray = rays.squares[q][r];
        const uint64_t hit = ray & occupied_squares;
        const int t = hit ? 63 - std::countl_zero(hit) : -1;
        for (uint64_t quiet = hit ? ray & ~((square_bit(t) << 1) - 1) : ray; quiet;) {
          const int e = 63 - std::countl_zero(quiet);
          push_quiet(n, q, e, 0, c);
          quiet ^= square_bit(e);
        }
        if (t >= 0 && square_colour[t] == x) push_piece_capture(n, q, t, 1000000);
      }
      for (unsigned left = lines & 0xf0u; left; left &= left - 1) {
        const int r = std::countr_zero(left);
        const uint64_t ray = rays.squares[q][r];
        const uint64_t hit = ray & occupied_squares;
        const int t = hit ? std::countr_zero(hit) : -1;
        for (uint64_t quiet = hit ? ray & (square_bit(t) - 1) : ray; quiet; quiet &= quiet - 1)
          push_quiet(n, q, std::countr_zero(quiet), 0, c);
        if (t >= 0 && square_colour[t] == x) push_piece_capture(n, q, t, 1000000);
      }
    }
  }

  if (s == colour_white) {
    if (castle_rights & 1) push_any(n, 60, 62, move_castle, c);
    if (castle_rights & 2) push_any(n, 60, 58, move_castle, c);
  } else {
    if (castle_rights & 4) push_any(n, 4, 6, move_castle, c);
    if (castle_rights & 8) push_any(n, 4, 2, move_castle, c);
  }

  ply_move_start[ply + 1] = n;
  generate_en_passant(push_generated_move);
}

void generate_captures() {
  // The end of the list in a local, as in generate_moves.
  int n = ply_move_start[ply];
  const int s = side_to_move, x = side_not_to_move;
  const int pawn_capture = move_pawn | move_capture;

  const int* pawns = piece_list[s][piece_pawn];
  for (int i = 0; i < piece_count[s][piece_pawn]; ++i) {
    const int p = pawns[i];
    const int file = p & 7;
    if (s == colour_white) {
      if (file != 0 && square_colour[p - 9] == colour_black) push_capture(n, p, p - 9, pawn_capture);
      if (file != 7 && square_colour[p - 7] == colour_black) push_capture(n, p, p - 7, pawn_capture);
      if (p <= 15 && square_piece[p - 8] == piece_empty) push_capture(n, p, p - 8, move_pawn);
    } else {
      if (file != 0 && square_colour[p + 7] == colour_white) push_capture(n, p, p + 7, pawn_capture);
      if (file != 7 && square_colour[p + 9] == colour_white) push_capture(n, p, p + 9, pawn_capture);
      if (p >= 48 && square_piece[p + 8] == piece_empty) push_capture(n, p, p + 8, move_pawn);
    }
  }

  for (int type = piece_knight; type <= piece_king; ++type) {
    const int* list = piece_list[s][type];
    for (int i = 0; i < list_slots && list[i] != free_slot; ++i) {
      const int q = list[i];
      const int kind = square_piece[q];
      if (kind == piece_pawn || kind > piece_king) continue;
      if (kind == piece_knight || kind == piece_king) {
        const uint64_t steps = kind == piece_knight ? rays.knight[q] : rays.king[q];
        for (uint64_t to = steps & occupied_squares; to; to &= to - 1) {
          const int t = std::countr_zero(to);
          if (square_colour[t] == x) push_piece_capture(n, q, t, -1);
        }
        continue;
      }
      // The piece that ends each line, lowest ray number first (the order
      // of the piece's directions).
      for (unsigned left = slider_ray_bits(kind); left; left &= left - 1) {
        const int t = first_occupied(q, std::countr_zero(left));
        if (t >= 0 && square_colour[t] == x) push_piece_capture(n, q, t, -1);
      }
    }
  }

  ply_move_start[ply + 1] = n;
  generate_en_passant(push_capture_move);
}
