// Strength limits of the UCI dialect and the weakened move choice.
#pragma once

extern int strength_depth_limit;  // 0 = none
extern int weakness;              // 0 = full strength, else 1..150

void choose_weakened_move();
