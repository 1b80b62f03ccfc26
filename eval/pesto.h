// The quick tapered evaluation over the piece-square sums that the move
// code keeps.
#pragma once
#include "board/psqt.h"

int evaluate_pesto();
// The tapered score of the current sums for the side to move, uncached.
int pesto_tapered_score();
