// The current position as a training record.
#pragma once
#include "tools/datagen/training_record.h"

// Board, side to move, score (side to move's view), ply and no result yet.
void record_current_position(training_record* r, int score, int ply);
// The record's result byte for the side to move of the record (0 white, 1
// black) from the game's result for white (0 black won, 1 draw, 2 white won).
inline uint8_t result_for_record_side(int result_for_white, int record_side) {
  return (uint8_t)(record_side == 0 ? result_for_white : 2 - result_for_white);
}
