/*
 * Holds the position as global state and keeps the piece lists packed: squares fill a list from
 * slot 0 and free_slot follows the last one. The list functions look a square up through
 * piece_list_slot and fall back to a scan that stops at the first free slot. They change neither
 * the square arrays, the counts nor the king squares, so a caller has to update those as well.
 */
#include "board/board.h"

int square_colour[64];
int square_piece[64];

// 10 columns x 12 rows; the 64 squares occupy rows 2..9, columns 1..8.
const int mailbox_to_square[120] = {
    -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 0,  1,  2,
    3,  4,  5,  6,  7,  -1, -1, 8,  9,  10, 11, 12, 13, 14, 15, -1, -1, 16, 17, 18, 19, 20, 21, 22,
    23, -1, -1, 24, 25, 26, 27, 28, 29, 30, 31, -1, -1, 32, 33, 34, 35, 36, 37, 38, 39, -1, -1, 40,
    41, 42, 43, 44, 45, 46, 47, -1, -1, 48, 49, 50, 51, 52, 53, 54, 55, -1, -1, 56, 57, 58, 59, 60,
    61, 62, 63, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
};

// Square 0 maps to 21 and square 63 to 98, so the largest step of 21 either way stays within 0 to
// 119, and a step off the board reads -1.
const int square_to_mailbox[64] = {
    21, 22, 23, 24, 25, 26, 27, 28, 31, 32, 33, 34, 35, 36, 37, 38, 41, 42, 43, 44, 45, 46,
    47, 48, 51, 52, 53, 54, 55, 56, 57, 58, 61, 62, 63, 64, 65, 66, 67, 68, 71, 72, 73, 74,
    75, 76, 77, 78, 81, 82, 83, 84, 85, 86, 87, 88, 91, 92, 93, 94, 95, 96, 97, 98,
};

const int piece_directions[6][8] = {
    {0, 0, 0, 0, 0, 0, 0, 0},     {-21, -19, -12, -8, 8, 12, 19, 21}, {-11, -9, 9, 11, 0, 0, 0, 0},
    {-10, -1, 1, 10, 0, 0, 0, 0}, {-11, -10, -9, -1, 1, 9, 10, 11},   {-11, -10, -9, -1, 1, 9, 10, 11},
};
const int direction_count[6] = {0, 8, 4, 4, 8, 8};

int piece_list[2][6][list_slots];
int piece_list_slot[64];
int piece_count[2][5];
int king_square[2];

int side_to_move;
int side_not_to_move;
int castle_rights;
int ep_square;
int fifty_counter;
int game_ply;
int ply;
uint64_t hash_key;

undo_record undo_stack[undo_stack_size];

int history_start_ply;
int history_ply_offset;
int computer_side = 6;
int game_move_counter = 0;

namespace {

// The slot of list that holds square: the cached one when it does, else
// the first at or before the list's end that does (list_slots if none).
inline int find_in_list(const int* list, int square) {
  // An entry can be stale, since a removal does not clear it, so it counts only when the list
  // holds the square there.
  const int cached = piece_list_slot[square];
  if (cached >= 0 && cached < list_slots && list[cached] == square) return cached;
  int i = 0;
  while (i < list_slots && list[i] != square) {
    if (list[i] == free_slot) return list_slots;
    ++i;
  }
  return i;
}

}  // namespace

// Closes the gap to keep the list packed: 12, 20, 35 without 20 becomes 12, 35, and the cached
// slot of 35 drops from 2 to 1. An unlisted square changes nothing.
void piece_list_remove(int colour, int type, int square) {
  int* list = piece_list[colour][type];
  int i = find_in_list(list, square);
  if (i == list_slots) return;
  for (; i + 1 < list_slots && list[i + 1] != free_slot; ++i) {
    list[i] = list[i + 1];
    piece_list_slot[list[i]] = i;
  }
  list[i] = free_slot;
}

void piece_list_move_searched(int colour, int type, int from, int to) {
  int* list = piece_list[colour][type];
  const int i = find_in_list(list, from);
  if (i == list_slots) return;
  list[i] = to;
  piece_list_slot[to] = i;
}

void piece_list_add(int colour, int type, int square) {
  int* list = piece_list[colour][type];
  for (int i = 0; i < list_slots; ++i) {
    if (list[i] == free_slot) {
      list[i] = square;
      piece_list_slot[square] = i;
      return;
    }
  }
}
