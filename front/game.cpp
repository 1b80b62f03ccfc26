#include "front/game.h"

#include "board/attack.h"
#include "board/fen.h"
#include "runtime/output.h"

int give_move_to(int side) {
  // The side that would not be to move must not stand in check, as after
  // any set-up: its king could be taken.
  if (in_check(side ^ 1)) {
    print_message("Illegal position (the side not to move is in check): %s\n",
                  side == colour_white ? "white" : "black");
    return 0;
  }
  set_side_to_move(side);
  computer_side = side ^ 1;
  return 1;
}
