// Static exchange evaluation of a capture sequence on one square.
#pragma once

struct exchange_attacker {
  int xray_kind;  // 0 none, 1 diagonal, 2 orthogonal
  int direction;  // mailbox step from the target square outward
  int square;
};

constexpr int exchange_list_size = 16;

extern const int exchange_value[7];
extern exchange_attacker exchange_attackers[2][exchange_list_size];
extern int exchange_attacker_count[2];

int static_exchange_eval(int side, int to, int from, int fast);
