// Game state kept by the console and xboard front ends (the engine's side
// and the set-up's move counter are game fields of the board).
#pragma once
#include "board/board.h"

// The console and xboard "white"/"black": the named side moves and the
// engine plays the other.
void give_move_to(int side);
