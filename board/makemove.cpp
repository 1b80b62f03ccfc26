#include "board/makemove.h"

#include <cstring>

#include "board/attack.h"
#include "board/invariants.h"
#include "board/keys.h"
#include "board/movegen.h"
#include "board/psqt.h"
#include "board/rays.h"
#include "runtime/settings.h"
#include "nn/accumulator.h"

const int castle_mask[64] = {
    7,  15, 15, 15, 3,  15, 15, 11, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15,
    15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15,
    15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 13, 15, 15, 15, 12, 15, 15, 14,
};

static inline void sums_remove(int colour, int type, int square) {
  pesto_mg_sum[colour] -= pesto_mg_table[colour * 6 + type][square];
  pesto_eg_sum[colour] -= pesto_eg_table[colour * 6 + type][square];
}
static inline void sums_add(int colour, int type, int square) {
  pesto_mg_sum[colour] += pesto_mg_table[colour * 6 + type][square];
  pesto_eg_sum[colour] += pesto_eg_table[colour * 6 + type][square];
}

// Rook squares of the four castling moves, by the king's to-square.
static inline void castle_rook_squares(int king_to, int& rook_from, int& rook_to) {
  switch (king_to) {
    case 62:
      rook_from = 63;
      rook_to = 61;
      break;
    case 58:
      rook_from = 56;
      rook_to = 59;
      break;
    case 6:
      rook_from = 7;
      rook_to = 5;
      break;
    default:
      rook_from = 0;
      rook_to = 3;
      break;
  }
}

// The rare parts of a take-back, out of line so that the usual one stays
// lean: the pawn back in place of a promoted piece, a castling rook back on
// its square, a pawn captured en passant back on the board.
template <bool hce>
__attribute__((noinline)) static void take_back_promotion(int m, int from, int to, int promoted) {
  square_piece[from] = piece_pawn;
  piece_list_remove(m, promoted, to);
  piece_list_add(m, piece_pawn, from);
  ++piece_count[m][piece_pawn];
  --piece_count[m][promoted];
  if constexpr (hce) phase_counter -= phase_weight[promoted];
}

// The castling rook of side moves from one square to the other: forward in
// a make, backward in a take-back.
template <bool hce>
static inline void shift_castle_rook(int side, int from, int to) {
  square_piece[to] = piece_rook;
  square_colour[to] = side;
  square_piece[from] = piece_empty;
  square_colour[from] = colour_empty;
  occupied_squares ^= square_bit(from) | square_bit(to);
  piece_list_move(side, piece_rook, from, to);
  if constexpr (hce) {
    sums_remove(side, piece_rook, from);
    sums_add(side, piece_rook, to);
  }
}

template <bool hce>
__attribute__((noinline)) static void take_back_castle_rook(int m, int to) {
  int rook_from, rook_to;
  castle_rook_squares(to, rook_from, rook_to);
  shift_castle_rook<hce>(m, rook_to, rook_from);
}

template <bool hce>
__attribute__((noinline)) static void put_back_en_passant_victim(int m, int o, int to) {
  const int victim = m == colour_white ? to + 8 : to - 8;
  square_piece[victim] = piece_pawn;
  square_colour[victim] = o;
  occupied_squares |= square_bit(victim);
  piece_list_add(o, piece_pawn, victim);
  ++piece_count[o][piece_pawn];
  if constexpr (hce) sums_add(o, piece_pawn, victim);
}

template <bool hce>
static void undo_move_impl() {
  if (game_ply <= history_start_ply) return;  // nothing of this game to take back
  --ply;
  --game_ply;
  const undo_record& r = undo_stack[game_ply];
  castle_rights = r.castle_rights;
  ep_square = r.ep_square;
  fifty_counter = r.fifty_counter;
  hash_key = r.hash_key;
  const int m = side_to_move ^ 1, o = side_not_to_move ^ 1;
  side_to_move = m;
  side_not_to_move = o;

  const packed_move move = r.move;
  const int from = move_from(move), to = move_to(move), flags = move_flags(move);
  const int on_to = square_piece[to];

  square_colour[from] = m;
  occupied_squares |= square_bit(from);
  if (flags & move_promotion) [[unlikely]] {
    take_back_promotion<hce>(m, from, to, on_to);
  } else {
    square_piece[from] = on_to;
    piece_list_move(m, on_to, to, from);
  }
  if constexpr (hce) {
    sums_remove(m, on_to, to);
    sums_add(m, square_piece[from], from);
  }

  const int captured = r.captured;
  if (captured != piece_empty) {
    square_piece[to] = captured;
    square_colour[to] = o;
    if (captured == piece_king) {
      king_square[o] = to;
      piece_list[o][piece_king][0] = to;
    } else {
      piece_list_add(o, captured, to);
      ++piece_count[o][captured];
    }
    if constexpr (hce) {
      sums_add(o, captured, to);
      phase_counter += phase_weight[captured];
    }
  } else {
    square_piece[to] = piece_empty;
    square_colour[to] = colour_empty;
    occupied_squares &= ~square_bit(to);
  }

  if (square_piece[from] == piece_king) {
    king_square[m] = from;
    piece_list[m][piece_king][0] = from;
  }

  if (flags & move_castle) [[unlikely]]
    take_back_castle_rook<hce>(m, to);

  if (flags & move_en_passant) [[unlikely]]
    put_back_en_passant_victim<hce>(m, o, to);

  pop_accumulator();
}

// A build with VELMORA_CHECK_INVARIANTS checks the derived state after
// every make, refused make and take-back.
#ifdef VELMORA_CHECK_INVARIANTS
constexpr bool checked_build = true;
#else
constexpr bool checked_build = false;
#endif

void undo_move_hce() {
  undo_move_impl<true>();
  if constexpr (checked_build) check_position_invariants("take-back", true);
}
void undo_move_nn() {
  undo_move_impl<false>();
  if constexpr (checked_build) check_position_invariants("take-back", false);
}
void undo_move() {
  if (use_nn) undo_move_nn();
  else undo_move_hce();
}

// The legality test of a castling move and its rook's move, before the
// king's (out of line: rare, and it keeps the usual make lean). 0 when the
// move is refused. The squares between king and rook are tested first: the
// generator lists castling wherever the rights stand, so most of these
// moves are refused there, before the dearer attack tests.
template <bool hce>
__attribute__((noinline)) static int castle_rook_move(int s, int x, int to) {
  int rook_from, rook_to;
  switch (to) {
    case 62:
      if (square_piece[61] != piece_empty || square_piece[62] != piece_empty) return 0;
      if (in_check(s) || is_square_attacked(61, x) || is_square_attacked(62, x)) return 0;
      break;
    case 58:
      if (square_piece[57] != piece_empty || square_piece[58] != piece_empty || square_piece[59] != piece_empty)
        return 0;
      if (in_check(s) || is_square_attacked(58, x) || is_square_attacked(59, x)) return 0;
      break;
    case 6:
      if (square_piece[5] != piece_empty || square_piece[6] != piece_empty) return 0;
      if (in_check(s) || is_square_attacked(5, x) || is_square_attacked(6, x)) return 0;
      break;
    case 2:
      if (square_piece[1] != piece_empty || square_piece[2] != piece_empty || square_piece[3] != piece_empty) return 0;
      if (in_check(s) || is_square_attacked(2, x) || is_square_attacked(3, x)) return 0;
      break;
    default: return 0;
  }
  // The rights stand only with the side's rook on its square (set-up keeps
  // no others), so the rook is the mover's.
  castle_rook_squares(to, rook_from, rook_to);
  shift_castle_rook<hce>(s, rook_from, rook_to);
  return 1;
}

// Takes the pawn captured en passant off the board (out of line: rare).
template <bool hce>
__attribute__((noinline)) static void remove_en_passant_victim(int s, int x, int to) {
  const int victim = s == colour_white ? to + 8 : to - 8;
  piece_list_remove(x, piece_pawn, victim);
  square_piece[victim] = piece_empty;
  square_colour[victim] = colour_empty;
  occupied_squares &= ~square_bit(victim);
  --piece_count[x][piece_pawn];
  if constexpr (hce) sums_remove(x, piece_pawn, victim);
}

// Puts the promoted piece on `to` in place of the pawn (out of line: rare).
template <bool hce>
__attribute__((noinline)) static void place_promotion(int s, int to, int promotion) {
  square_piece[to] = promotion;
  --piece_count[s][piece_pawn];
  ++piece_count[s][promotion];
  if constexpr (hce) phase_counter += phase_weight[promotion];
  piece_list_add(s, promotion, to);
}

// The accumulator record of a castling move, an e.p. capture or a
// promotion (out of line: rare).
__attribute__((noinline)) static void note_special_move(int s, int x, int from, int to, int flags, int captured,
                                                        int promotion) {
  if (flags & move_castle) {
    int rook_from, rook_to;
    castle_rook_squares(to, rook_from, rook_to);
    const piece_on_square removed[2] = {{piece_king, s, from}, {piece_rook, s, rook_from}};
    const piece_on_square added[2] = {{piece_king, s, to}, {piece_rook, s, rook_to}};
    note_accumulator_change_pieces(removed, 2, added, 2);
  } else if (flags & move_en_passant) {
    const piece_on_square removed[2] = {{piece_pawn, s, from}, {piece_pawn, x, s == colour_white ? to + 8 : to - 8}};
    const piece_on_square added[1] = {{piece_pawn, s, to}};
    note_accumulator_change_pieces(removed, 2, added, 1);
  } else {
    const piece_on_square removed[2] = {{piece_pawn, s, from}, {captured, x, to}};
    const piece_on_square added[1] = {{promotion, s, to}};
    note_accumulator_change_pieces(removed, captured == piece_empty ? 1 : 2, added, 1);
  }
}

// `key` is key_after_move(move), taken before the board changes: the key
// rule lives in that one function. `in_check_before` is 0 when the caller
// knows the side to move is not in check, which spares the attack test
// after most moves; anything else tests every move.
template <bool hce>
static int apply_move_impl(packed_move move, uint64_t key, int in_check_before) {
  const int s = side_to_move, x = side_not_to_move;
  const int from = move_from(move), to = move_to(move), flags = move_flags(move);
  const int promotion = move_promotion_piece(move);

  // The undo stack and the accumulator stack end here; rebase_history keeps
  // games away from this bound, and this refusal keeps every table intact.
  if (game_ply >= undo_stack_size || game_ply - history_start_ply >= accumulator_stack_size - 1) return 0;

  if (flags & move_castle) [[unlikely]] {
    if (!castle_rook_move<hce>(s, x, to)) return 0;
  }

  undo_record& r = undo_stack[game_ply];
  r.move = move;
  r.captured = square_piece[to];
  r.castle_rights = castle_rights;
  r.ep_square = ep_square;
  r.fifty_counter = fifty_counter;
  r.hash_key = hash_key;

  const int mover = square_piece[from];
  if constexpr (hce) sums_remove(s, mover, from);
  if (flags & move_promotion) piece_list_remove(s, piece_pawn, from);
  square_piece[to] = mover;
  square_colour[to] = s;
  square_piece[from] = piece_empty;
  square_colour[from] = colour_empty;
  occupied_squares = (occupied_squares & ~square_bit(from)) | square_bit(to);

  const int new_rights = castle_rights & castle_mask[to] & castle_mask[from];
  castle_rights = new_rights;

  ep_square = (flags & move_double_push) ? (s == colour_white ? to + 8 : to - 8) : -1;

  fifty_counter = (flags & (move_capture | move_pawn)) ? 0 : fifty_counter + 1;

  if (mover == piece_king) {
    king_square[s] = to;
    piece_list[s][piece_king][0] = to;
  }

  const int captured = r.captured;
  if (captured != piece_empty) {
    piece_list_remove(x, captured, to);
    if (captured != piece_king) --piece_count[x][captured];
    if constexpr (hce) {
      sums_remove(x, captured, to);
      phase_counter -= phase_weight[captured];
    }
  }

  if (flags & move_en_passant) [[unlikely]]
    remove_en_passant_victim<hce>(s, x, to);

  int arrived = mover;
  if (flags & move_promotion) [[unlikely]] {
    arrived = promotion;
    place_promotion<hce>(s, to, promotion);
  } else if (mover != piece_king) {
    piece_list_move(s, mover, from, to);
  }
  if constexpr (hce) sums_add(s, arrived, to);

  side_to_move = x;
  side_not_to_move = s;
  ++ply;
  ++game_ply;

  // Not in check before, a move other than the king's or en passant can
  // attack its own king only by uncovering a slider on the line from the
  // king through the square it left.
  const int king = king_square[s];
  const bool own_king_attacked = (in_check_before != 0 || mover == piece_king || (flags & move_en_passant))
                                     ? is_square_attacked(king, x)
                                     : slider_attacks_through(king, x, from);
  if (own_king_attacked) {
    push_accumulator();
    undo_move_impl<hce>();
    return 0;
  }

  hash_key = key;
  push_accumulator();
  if (flags & (move_castle | move_en_passant | move_promotion)) [[unlikely]] {
    note_special_move(s, x, from, to, flags, captured, promotion);
  } else {
    const piece_on_square moved = {mover, s, from};
    const piece_on_square target = {captured, captured == piece_empty ? colour_empty : x, to};
    note_accumulator_change(&moved, &target);
  }
  return 1;
}

uint64_t key_after_move(packed_move move) {
  const int s = side_to_move, x = side_not_to_move;
  const int from = move_from(move), to = move_to(move), flags = move_flags(move);
  const uint64_t(&pk)[2][6][64] = zobrist_keys.piece_keys;
  const int mover = square_piece[from];
  if (mover > piece_king) return hash_key;
  const int arrived = (flags & move_promotion) ? move_promotion_piece(move) : mover;
  uint64_t key = hash_key ^ zobrist_keys.side_key ^ pk[s][mover][from] ^ pk[s][arrived][to];
  const int captured = square_piece[to];
  if (captured <= piece_king) key ^= pk[x][captured][to];
  if (flags & move_castle) {
    int rook_from, rook_to;
    castle_rook_squares(to, rook_from, rook_to);
    key ^= pk[s][piece_rook][rook_from] ^ pk[s][piece_rook][rook_to];
  }
  if (flags & move_en_passant) key ^= pk[x][piece_pawn][s == colour_white ? to + 8 : to - 8];
  const int new_rights = castle_rights & castle_mask[to] & castle_mask[from];
  if (new_rights != castle_rights)
    key ^= zobrist_keys.castle_keys[castle_rights] ^ zobrist_keys.castle_keys[new_rights];
  if (ep_square >= 0 && ep_capture_possible(ep_square, s)) key ^= zobrist_keys.ep_keys[ep_square];
  if (flags & move_double_push) {
    const int file = to & 7;
    if ((file != 0 && square_piece[to - 1] == piece_pawn && square_colour[to - 1] == x) ||
        (file != 7 && square_piece[to + 1] == piece_pawn && square_colour[to + 1] == x))
      key ^= zobrist_keys.ep_keys[s == colour_white ? to + 8 : to - 8];
  }
  return key;
}

int apply_move_with_key(packed_move move, uint64_t next_key, int in_check_before) {
  const bool hce = !use_nn;
  const int made = hce ? apply_move_impl<true>(move, next_key, in_check_before)
                       : apply_move_impl<false>(move, next_key, in_check_before);
  if constexpr (checked_build) check_position_invariants(made ? "make" : "refused make", hce);
  return made;
}

int apply_move(packed_move move) { return apply_move_with_key(move, key_after_move(move), -1); }

// First record a repetition scan may read: the last capture or pawn move,
// and never a record from before the last set-up.
static inline int repetition_scan_start() {
  const int first = game_ply - fifty_counter;
  return first < history_start_ply ? history_start_ply : first;
}

int has_repetition() {
  if (fifty_counter < 1) return 0;
  for (int i = repetition_scan_start(); i < game_ply; ++i)
    if (undo_stack[i].hash_key == hash_key) return 1;
  return 0;
}

int count_repetitions() {
  if (fifty_counter < 1) return 0;
  int count = 0;
  for (int i = repetition_scan_start(); i < game_ply; ++i)
    if (undo_stack[i].hash_key == hash_key) ++count;
  return count;
}

void rebase_history() {
  const int since_setup = game_ply - history_start_ply;
  if (game_ply + max_ply + 1 < undo_stack_size && since_setup + max_ply + 1 < accumulator_stack_size) return;
  // Keep the records that a repetition test can still read (back to the
  // last capture or pawn move), at least 128 for take-backs, at most 600.
  int keep = fifty_counter > 128 ? fifty_counter : 128;
  if (keep > 600) keep = 600;
  if (keep > since_setup) keep = since_setup;
  const int first = game_ply - keep;
  std::memmove(&undo_stack[0], &undo_stack[first], sizeof(undo_record) * keep);
  if (accumulator_stack) move_accumulator_entries_down(since_setup - keep, keep + 1);
  history_ply_offset += first;
  history_start_ply = 0;
  game_ply = keep;
}
