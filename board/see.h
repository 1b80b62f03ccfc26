// Static exchange evaluation of a capture sequence on one square.
#pragma once

struct exchange_attacker {
  int xray_kind;  // 0 none, 1 diagonal, 2 orthogonal
  int direction;  // ray number (board/rays.h) from the target square outward
  int square;
};

constexpr int exchange_list_size = 16;

extern const int exchange_value[7];
extern exchange_attacker exchange_attackers[2][exchange_list_size];
extern int exchange_attacker_count[2];

int static_exchange_eval(int side, int to, int from, int fast);

// The full exchange value of a move just made from `from` to `to` by side,
// neither castling nor en passant, as static_exchange_eval gave it on the
// board before the move: mover is the piece that stood on from, victim and
// victim_colour what stood on to (piece_empty and colour_empty when
// nothing). The two squares are put back as they were for the count and
// then left as the move made them. The search asks for it only after the
// move, when it turns out to need the value.
int exchange_eval_of_move_made(int side, int from, int to, int mover, int victim, int victim_colour);
