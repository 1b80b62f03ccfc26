/*
 * Rebuilds the occupancy bits from square_piece alone, discarding the previous set.
 */
#include "board/rays.h"

uint64_t occupied_squares;

void compute_occupied_squares() {
  uint64_t set = 0;
  for (int s = 0; s < 64; ++s)
    if (square_piece[s] != piece_empty) set |= square_bit(s);
  occupied_squares = set;
}
