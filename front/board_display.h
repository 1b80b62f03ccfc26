// The board as the console and the test suite show it: ranks 8 to 1 with
// piece letters (white upper case), then side, castling rights and e.p.
#pragma once

void display_board();
