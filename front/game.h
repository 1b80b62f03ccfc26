// Game state kept by the console and xboard front ends.
#pragma once

extern int computer_side;      // colour the engine plays, 6 for neither
extern int game_move_counter;  // history ply recorded at the last set-up

// The console and xboard "white"/"black": the named side moves and the
// engine plays the other. Refused with an "Illegal position" message, and
// nothing changed, when the other side would then be in check; returns 1
// when the move was given.
int give_move_to(int side);
