// Zobrist keys of positions and pawn structures, drawn from a fixed-seed
// xorshift64* generator.
#pragma once
#include <cstdint>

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
int ep_capture_possible(int ep, int side);
// Key of the current position computed from scratch.
uint64_t compute_position_key();
