/*
 * Draws all keys from one shared generator state and hashes the board with them from scratch; the
 * order of the two fill functions decides the values.
 */
#include "board/keys.h"

#include "board/board.h"

uint64_t zobrist_state = zobrist_seed;
zobrist_key_set zobrist_keys;
uint64_t pawn_zobrist_keys[2][64];
uint64_t pawn_key;

uint64_t next_random_key() {
  uint64_t x = zobrist_state;
  // Zero would map to itself here, so the state must start non-zero.
  x ^= x >> 12;
  x ^= x << 25;
  x ^= x >> 27;
  zobrist_state = x;
  return x * 0x2545F4914F6CDD1DULL;
}

void generate_zobrist_keys() {
  for (int c = 0; c < 2; ++c)
    for (int t = 0; t < 6; ++t)
      for (int s = 0; s < 64; ++s) zobrist_keys.piece_keys[c][t][s] = next_random_key();
  for (int i = 0; i < 16; ++i) zobrist_keys.castle_keys[i] = next_random_key();
  for (int s = 0; s < 64; ++s) zobrist_keys.ep_keys[s] = next_random_key();
  zobrist_keys.side_key = next_random_key();
}

void init_pawn_hash_keys() {
  for (int c = 0; c < 2; ++c)
    for (int s = 0; s < 64; ++s) pawn_zobrist_keys[c][s] = next_random_key();
}

uint64_t compute_position_key() {
  uint64_t key = 0;
  for (int s = 0; s < 64; ++s)
    if (square_piece[s] < 6) key ^= zobrist_keys.piece_keys[square_colour[s] == colour_white][square_piece[s]][s];
  key ^= zobrist_keys.castle_keys[castle_rights & 15];
  // With White to move and ep_square 20, this needs a white pawn on 27 or 29; -1 never becomes an
  // index.
  if (ep_capture_possible(ep_square, side_to_move)) key ^= zobrist_keys.ep_keys[ep_square];
  // In for White only, so key_after_move can flip it each move.
  if (side_to_move == colour_white) key ^= zobrist_keys.side_key;
  return key;
}
