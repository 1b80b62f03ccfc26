#include "front/game.h"

int computer_side = 6;
int game_move_counter = 0;
