// The squares of the board as bits (bit s is square s, a8 = 0) and the
// eight line directions as square sets: the nearest occupied square on a
// line is one mask and one bit scan instead of a walk over empty squares.
#pragma once
#include <bit>
#include <cstdint>

#include "board/board.h"

// Squares that hold a piece; made and taken back with every move, and
// recomputed from the square arrays by every set-up.
extern uint64_t occupied_squares;

inline uint64_t square_bit(int s) { return 1ull << s; }

void compute_occupied_squares();

// Ray numbers 0..3 run toward a8 (mailbox steps -11, -10, -9, -1: lower
// square numbers), 4..7 toward h1 (steps 1, 9, 10, 11: higher ones).
constexpr int ray_count = 8;
constexpr int ray_step[ray_count] = {-11, -10, -9, -1, 1, 9, 10, 11};
// The same steps on the 8x8 board: the neighbour of s on ray r is
// s + ray_square_step[r] when the ray is not empty.
constexpr int ray_square_step[ray_count] = {-9, -8, -7, -1, 1, 7, 8, 9};
// The diagonals (steps -11, -9, 9, 11) and the ranks and files.
constexpr int diagonal_rays[4] = {0, 2, 5, 7};
constexpr unsigned diagonal_ray_bits =
    1u << diagonal_rays[0] | 1u << diagonal_rays[1] | 1u << diagonal_rays[2] | 1u << diagonal_rays[3];
constexpr int straight_rays[4] = {1, 3, 4, 6};
// The rays of a bishop, rook or queen as bits of ray numbers: taken lowest
// number first they come in the order of the piece's mailbox directions
// (steps -11 .. 11), which is the order the move generators list moves in.
constexpr unsigned straight_ray_bits = 0xffu & ~diagonal_ray_bits;
inline unsigned slider_ray_bits(int kind) {
  return kind == piece_bishop ? diagonal_ray_bits : kind == piece_rook ? straight_ray_bits : 0xffu;
}

struct ray_table {
  uint64_t squares[64][ray_count];  // the squares beyond s on ray r, to the edge
  uint64_t knight[64];              // the squares a knight on s attacks
  uint64_t king[64];                // the squares a king on s attacks
  int8_t of_step[23];               // ray number of mailbox step + 11, -1 for none
  int8_t line[64][64];              // the ray of s that holds t, -1 for none
};

constexpr ray_table make_ray_table() {
  ray_table t{};
  for (int i = 0; i < 23; ++i) t.of_step[i] = -1;
  for (int r = 0; r < ray_count; ++r) {
    const int step = ray_step[r];
    t.of_step[step + 11] = (int8_t)r;
    const int dr = step >= 9 ? 1 : step <= -9 ? -1 : 0;
    const int df = step - 10 * dr;
    for (int s = 0; s < 64; ++s) {
      uint64_t set = 0;
      for (int row = (s >> 3) + dr, file = (s & 7) + df; row >= 0 && row < 8 && file >= 0 && file < 8;
           row += dr, file += df)
        set |= 1ull << (row * 8 + file);
      t.squares[s][r] = set;
    }
  }
  for (int s = 0; s < 64; ++s) {
    for (int u = 0; u < 64; ++u) t.line[s][u] = -1;
    for (int r = 0; r < ray_count; ++r)
      for (int u = 0; u < 64; ++u)
        if (t.squares[s][r] >> u & 1) t.line[s][u] = (int8_t)r;
  }
  constexpr int knight_rows[8] = {-2, -2, -1, -1, 1, 1, 2, 2}, knight_files[8] = {-1, 1, -2, 2, -2, 2, -1, 1};
  for (int s = 0; s < 64; ++s)
    for (int k = 0; k < 8; ++k) {
      const int row = (s >> 3) + knight_rows[k], file = (s & 7) + knight_files[k];
      if (row >= 0 && row < 8 && file >= 0 && file < 8) t.knight[s] |= 1ull << (row * 8 + file);
    }
  for (int s = 0; s < 64; ++s)
    for (int row = (s >> 3) - 1; row <= (s >> 3) + 1; ++row)
      for (int file = (s & 7) - 1; file <= (s & 7) + 1; ++file)
        if (row >= 0 && row < 8 && file >= 0 && file < 8 && row * 8 + file != s) t.king[s] |= 1ull << (row * 8 + file);
  return t;
}

inline constexpr ray_table rays = make_ray_table();

inline int ray_of_step(int step) { return rays.of_step[step + 11]; }

// The nearest square of a non-empty set of squares on ray r of some square.
inline int nearest_on_ray(uint64_t set, int r) { return r >= 4 ? std::countr_zero(set) : 63 - std::countl_zero(set); }

// The nearest occupied square on ray r from s, -1 when the ray is empty.
inline int first_occupied(int s, int r) {
  const uint64_t hit = rays.squares[s][r] & occupied_squares;
  return hit ? nearest_on_ray(hit, r) : -1;
}
