/*
 * Prints the board arrays as text, a line per rank, then the state fields. It only reads the
 * position.
 */
#include "front/board_display.h"

#include <cstdio>

#include "board/board.h"
#include "runtime/output.h"

void display_board() {
  print_direct("\n");
  for (int row = 0; row < 8; ++row) {
    char text[32];
    int n = std::snprintf(text, sizeof text, "%d ", 8 - row);
    for (int f = 0; f < 8; ++f) {
      // Square 0 is a8 and 63 is h1: row 6, file 4 gives 52, which is e2, on the line labelled 2.
      const int s = row * 8 + f;
      char sign = '.';
      if (square_piece[s] < 6) {
        sign = "PNBRQK"[square_piece[s]];
        if (square_colour[s] != colour_white) sign = (char)(sign - 'A' + 'a');
      }
      n += std::snprintf(text + n, sizeof text - (size_t)n, " %c", sign);
    }
    print_direct("%s\n", text);
  }
  print_direct("\n   a b c d e f g h\n\n");
  print_direct("side: %s\n", side_to_move == colour_white ? "w" : side_to_move == colour_black ? "b" : "-");
  print_direct("castle: %d\n", castle_rights);
  print_direct("enpassant: %d\n", ep_square);
  print_direct("\n");
}
