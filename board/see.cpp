#include "board/see.h"

#include "board/board.h"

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

// First bishop/queen (kind 1) or rook/queen (kind 2) met walking outward
// from mailbox index m in direction d; -1 when none.
static inline int find_slider(int m, int d, int kind) {
  for (int n = m + d;; n += d) {
    int t = mailbox_to_square[n];
    if (t < 0) return -1;
    int p = square_piece[t];
    if (p == piece_empty) continue;
    if (p == piece_queen || p == (kind == 1 ? piece_bishop : piece_rook)) return t;
    return -1;
  }
}

static void collect_attackers(int to) {
  const int m = square_to_mailbox[to];
  static const int diagonals[4] = {-11, -9, 9, 11};
  for (int d : diagonals) {
    int t = mailbox_to_square[m + d];
    if (t < 0) continue;
    int p = square_piece[t];
    int c = square_colour[t];
    if (p == piece_pawn && ((d < 0 && c == colour_black) || (d > 0 && c == colour_white))) {
      add_attacker(c, 1, d, t);
      continue;
    }
    if (p == piece_king) {
      add_attacker(c, 0, d, t);
      continue;
    }
    int s = find_slider(m, d, 1);
    if (s >= 0) add_attacker(square_colour[s], 1, d, s);
  }
  for (int i = 0; i < 8; ++i) {
    int t = mailbox_to_square[m + piece_directions[piece_knight][i]];
    if (t >= 0 && square_piece[t] == piece_knight) add_attacker(square_colour[t], 0, 0, t);
  }
  static const int orthogonals[4] = {-10, -1, 1, 10};
  for (int d : orthogonals) {
    int t = mailbox_to_square[m + d];
    if (t < 0) continue;
    if (square_piece[t] == piece_king) {
      add_attacker(square_colour[t], 0, d, t);
      continue;
    }
    int s = find_slider(m, d, 2);
    if (s >= 0) add_attacker(square_colour[s], 2, d, s);
  }
}

int static_exchange_eval(int side, int to, int from, int fast) {
  if (fast && exchange_value[square_piece[to]] >= exchange_value[square_piece[from]]) return 0;

  const int from_piece = square_piece[from];
  const int from_colour = square_colour[from];
  square_piece[from] = piece_empty;
  square_colour[from] = colour_empty;

  exchange_attacker_count[0] = exchange_attacker_count[1] = 0;
  collect_attackers(to);

  int capturer = side ^ 1;
  if (exchange_attacker_count[capturer] == 0) {
    square_piece[from] = from_piece;
    square_colour[from] = from_colour;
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
      int s = find_slider(square_to_mailbox[chosen.square], chosen.direction, chosen.xray_kind);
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
  return gain[0];
}

int exchange_eval_of_move_made(int side, int from, int to, int mover, int victim, int victim_colour) {
  const int now_on_to = square_piece[to], now_colour = square_colour[to];
  square_piece[from] = mover;
  square_colour[from] = side;
  square_piece[to] = victim;
  square_colour[to] = victim_colour;
  const int value = static_exchange_eval(side, to, from, 0);
  square_piece[from] = piece_empty;
  square_colour[from] = colour_empty;
  square_piece[to] = now_on_to;
  square_colour[to] = now_colour;
  return value;
}
