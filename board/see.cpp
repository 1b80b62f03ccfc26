#include "board/see.h"

#include "board/board.h"
#include "board/rays.h"

const int exchange_value[7] = {100, 300, 300, 500, 900, 9000, 0};
exchange_attacker exchange_attackers[2][exchange_list_size];
int exchange_attacker_count[2];

static inline void add_attacker(int colour, int kind, int direction, int square) {
  int& n = exchange_attacker_count[colour];
  // A colour has at most 16 men and neither the first capturer nor the
  // victim is listed, so the list cannot fill; the test keeps a position
  // that breaks that rule from writing past it.
  if (n >= exchange_list_size) return;
  exchange_attackers[colour][n] = {kind, direction, square};
  ++n;
}

// First bishop/queen (kind 1) or rook/queen (kind 2) met on ray r from
// square s; -1 when the first piece there is neither or the ray is empty.
static inline int find_slider(int s, int r, int kind) {
  const int t = first_occupied(s, r);
  if (t < 0) return -1;
  const int p = square_piece[t];
  return p == piece_queen || p == (kind == 1 ? piece_bishop : piece_rook) ? t : -1;
}

static void collect_attackers(int to) {
  for (int r : diagonal_rays) {
    const int t = first_occupied(to, r);
    if (t < 0) continue;
    const int p = square_piece[t], c = square_colour[t];
    if (t == to + ray_square_step[r]) {
      // Black pawns capture toward rank 1, so they attack from the rank
      // above (the rays toward a8).
      if (p == piece_pawn && ((r < 4 && c == colour_black) || (r >= 4 && c == colour_white))) {
        add_attacker(c, 1, r, t);
        continue;
      }
      if (p == piece_king) {
        add_attacker(c, 0, r, t);
        continue;
      }
    }
    if (p == piece_bishop || p == piece_queen) add_attacker(c, 1, r, t);
  }
  // Lowest square first, which is the order of the knight's directions.
  for (uint64_t k = rays.knight[to] & occupied_squares; k; k &= k - 1) {
    const int t = std::countr_zero(k);
    if (square_piece[t] == piece_knight) add_attacker(square_colour[t], 0, 0, t);
  }
  for (int r : straight_rays) {
    const int t = first_occupied(to, r);
    if (t < 0) continue;
    const int p = square_piece[t];
    if (p == piece_king && t == to + ray_square_step[r]) {
      add_attacker(square_colour[t], 0, r, t);
      continue;
    }
    if (p == piece_rook || p == piece_queen) add_attacker(square_colour[t], 2, r, t);
  }
}

int static_exchange_eval(int side, int to, int from, int fast) {
  if (fast && exchange_value[square_piece[to]] >= exchange_value[square_piece[from]]) return 0;

  const int from_piece = square_piece[from];
  const int from_colour = square_colour[from];
  square_piece[from] = piece_empty;
  square_colour[from] = colour_empty;
  const uint64_t occupied_before = occupied_squares;
  occupied_squares &= ~square_bit(from);

  exchange_attacker_count[0] = exchange_attacker_count[1] = 0;
  collect_attackers(to);

  int capturer = side ^ 1;
  if (exchange_attacker_count[capturer] == 0) {
    square_piece[from] = from_piece;
    square_colour[from] = from_colour;
    occupied_squares = occupied_before;
    return exchange_value[square_piece[to]];
  }

  int gain[32];
  gain[0] = exchange_value[square_piece[to]];
  int on_square = exchange_value[from_piece];
  int d = 1;
  int n;
  for (;;) {
    // Least valuable attacker; the first of equal values wins.
    int count = exchange_attacker_count[capturer];
    exchange_attacker* list = exchange_attackers[capturer];
    int best = -1, best_value = 9000;
    for (int i = 0; i < count; ++i) {
      int v = exchange_value[square_piece[list[i].square]];
      if (v < best_value) {
        best_value = v;
        best = i;
      }
    }
    if (best < 0) best = 0;  // only a king (value 9000) is left
    const exchange_attacker chosen = list[best];
    const int chosen_value = exchange_value[square_piece[chosen.square]];

    if (chosen.xray_kind != 0) {
      int s = find_slider(chosen.square, chosen.direction, chosen.xray_kind);
      if (s >= 0) add_attacker(square_colour[s], chosen.xray_kind, chosen.direction, s);
    }
    count = exchange_attacker_count[capturer];
    list[best] = list[count - 1];
    exchange_attacker_count[capturer] = count - 1;

    gain[d] = on_square - gain[d - 1];
    if (fast) {
      int lo = gain[d - 1] < -gain[d] ? gain[d - 1] : -gain[d];
      if (lo > 0) {
        n = d;
        break;
      }
    }
    capturer ^= 1;
    ++d;
    if (exchange_attacker_count[capturer] == 0 || d >= 32) {
      n = d;
      break;
    }
    on_square = chosen_value;
  }
  for (int k = n - 1; k >= 1; --k)
    if (-gain[k] < gain[k - 1]) gain[k - 1] = -gain[k];

  square_piece[from] = from_piece;
  square_colour[from] = from_colour;
  occupied_squares = occupied_before;
  return gain[0];
}

int exchange_eval_of_move_made(int side, int from, int to, int mover, int victim, int victim_colour) {
  const int now_on_to = square_piece[to], now_colour = square_colour[to];
  square_piece[from] = mover;
  square_colour[from] = side;
  square_piece[to] = victim;
  square_colour[to] = victim_colour;
  const uint64_t occupied_after = occupied_squares;
  occupied_squares |= square_bit(from);
  if (victim == piece_empty) occupied_squares &= ~square_bit(to);
  const int value = static_exchange_eval(side, to, from, 0);
  occupied_squares = occupied_after;
  square_piece[from] = piece_empty;
  square_colour[from] = colour_empty;
  square_piece[to] = now_on_to;
  square_colour[to] = now_colour;
  return value;
}
