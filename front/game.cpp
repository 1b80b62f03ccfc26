#include "front/game.h"

int computer_side = 6;
int game_move_counter = 0;

#include "board/fen.h"

void give_move_to(int side) {
  set_side_to_move(side);
  computer_side = side ^ 1;
}
