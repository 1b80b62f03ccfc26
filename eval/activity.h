// Piece activity terms of the hand-crafted evaluation and the square
// distance table they read.
#pragma once

extern int square_distance[64][64];

void init_square_distance();
