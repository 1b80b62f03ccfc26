// Zobrist keys of positions and pawn structures, drawn from a fixed-seed
// xorshift64* generator.
#pragma once
#include <cstdint>

#include "board/board.h"

struct zobrist_key_set {
  uint64_t piece_keys[2][6][64];
  uint64_t castle_keys[16];
  uint64_t ep_keys[64];
  uint64_t side_key;
};

constexpr uint64_t zobrist_seed = 0x105524;

extern uint64_t zobrist_state;
extern zobrist_key_set zobrist_keys;
extern uint64_t pawn_zobrist_keys[2][64];
extern uint64_t pawn_key;

uint64_t next_random_key();
void generate_zobrist_keys();
void init_pawn_hash_keys();

// 1 when a pawn of the side to move stands where it could capture on
// ep_square (legality is not considered); the e.p. key enters only then.
// Inline: every move's next key asks it while an e.p. square is set.
inline int ep_capture_possible(int ep, int side) {
  if (ep < 0) return 0;
  const int file = ep & 7;
  auto pawn_of = [](int square, int colour) {
    return square_piece[square] == piece_pawn && square_colour[square] == colour;
  };
  if (side == colour_white) {
    if (file != 0 && ep + 7 < 64 && pawn_of(ep + 7, colour_white)) return 1;
    if (file != 7 && ep + 9 < 64 && pawn_of(ep + 9, colour_white)) return 1;
  } else {
    if (file != 0 && ep - 9 >= 0 && pawn_of(ep - 9, colour_black)) return 1;
    if (file != 7 && ep - 7 >= 0 && pawn_of(ep - 7, colour_black)) return 1;
  }
  return 0;
}
// Key of the current position computed from scratch.
uint64_t compute_position_key();
