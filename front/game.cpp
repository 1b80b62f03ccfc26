#include "front/game.h"

#include "board/fen.h"

void give_move_to(int side) {
  set_side_to_move(side);
  computer_side = side ^ 1;
}
