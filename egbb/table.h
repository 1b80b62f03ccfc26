// Endings and their position index. An ending is named after its men,
// white's first ("KQKR": white king and queen against black king and rook);
// the stronger side is white (more men, then the stronger men first), so
// "KRKQ" is looked up as "KQKR" with the colours exchanged.
//
// A table holds one byte per index for both sides to move. The index puts
// the white king into a part of the board that every position can be
// mirrored into: the triangle a1-d1-d4 without pawns (the board has eight
// symmetries), the files a-d with pawns (left-right only). Of the mirror
// images with the white king there, the smallest index is the position's
// own; every other index is marked invalid in the table.
#pragma once
#include <cstdint>

#include "egbb/rules.h"

struct eg_ending {
  char name[eg_most_men + 1];  // "KQKR"
  int men;
  uint8_t slot_code[eg_most_men];  // white king, black king, white men, black men
  int has_pawns;
  uint64_t positions;  // number of indexes (both sides to move)
  uint64_t material;   // the men counted by code, for a quick match
};

// Table bytes: 0 draw, 1..254 the distance to mate in plies plus one (an
// odd distance is a win for the side to move, an even one a loss, 0 being
// mated), 255 no legal position at this index.
constexpr uint8_t eg_draw = 0;
constexpr uint8_t eg_invalid = 255;

// Reads a name such as "KQKR" (in any colour order); 0 when it is not an
// ending of 2 to 4 men with one king each.
int eg_ending_from_name(const char* name, eg_ending* e);
// The material key of a list of piece codes.
uint64_t eg_material_of(const uint8_t* codes, int count);
// 1 when the position's colours must be exchanged to match its ending's
// name (white is the weaker side).
int eg_needs_colour_swap(const eg_position& p);
// The same position with colours exchanged and the board turned upside down.
eg_position eg_swap_colours(const eg_position& p);
// The position's name (stronger side first).
void eg_name_of(const eg_position& p, char* name);
// The index of a position of the ending (colours as in the name).
uint64_t eg_index(const eg_ending& e, const eg_position& p);
// The position at an index; false when the index holds no legal position
// (men on one square, pawns on the first or last rank, the side not to move
// in check, or not the position's own index).
bool eg_decode(const eg_ending& e, uint64_t index, eg_position* p);
// Every ending of 3 and 4 men (and nothing else), in an order where each
// comes after the endings its captures and promotions lead to.
int eg_all_endings(eg_ending* out, int capacity);
