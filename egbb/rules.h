// Chess rules for the few men of a bitbase position: attack test, legal
// moves, un-moves (for the retrograde generator) and en-passant captures.
// Squares are numbered a1 = 0 .. h8 = 63; colours 0 white, 1 black; men
// carry the library's piece codes (1 white king .. 6 white pawn, 7 black
// king .. 12 black pawn).
#pragma once
#include <cstdint>

constexpr int eg_most_men = 4;  // the largest ending the tables cover

enum eg_kind : int { eg_king = 0, eg_queen = 1, eg_rook = 2, eg_bishop = 3, eg_knight = 4, eg_pawn = 5 };

inline int eg_kind_of(int code) { return (code - 1) % 6; }
inline int eg_colour_of(int code) { return code >= 7 ? 1 : 0; }
inline int eg_code(int colour, int kind) { return colour * 6 + kind + 1; }

struct eg_position {
  uint8_t board[64];  // piece code on each square, 0 when empty
  uint8_t code[eg_most_men];
  uint8_t square[eg_most_men];
  int men;
  int side;  // side to move
};

// A legal move and the position it leads to.
struct eg_move {
  eg_position child;
  uint8_t capture;      // 1 when a man was taken
  uint8_t promotion;    // 1 when a pawn promoted
  uint8_t double_push;  // 1 for a pawn's two-square step (the child's en-passant square is its middle)
  uint8_t ep_square;    // that middle square
};

constexpr int eg_max_moves = 80;

void eg_clear(eg_position* p);
// Puts a man on an empty square (at most eg_most_men men).
void eg_put(eg_position* p, int code, int square);
int eg_king_square(const eg_position& p, int colour);
bool eg_attacked(const eg_position& p, int square, int by_colour);
bool eg_in_check(const eg_position& p, int colour);
// The legal moves of the side to move, without en-passant captures (a
// table position has no en-passant square); returns their number.
int eg_legal_moves(const eg_position& p, eg_move* moves);
// The legal en-passant captures onto ep_square; returns their number.
int eg_ep_captures(const eg_position& p, int ep_square, eg_move* moves);
// The positions from which a non-capturing, non-promoting move of the side
// that just moved leads to p and that are legal; ep_square[i] is the square
// a pawn's two-square step passed over (0 for every other move). Returns
// their number.
int eg_unmoves(const eg_position& p, eg_position* parents, uint8_t* ep_square);
