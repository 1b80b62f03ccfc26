// Board and position state: the two square arrays, piece lists and counts,
// king squares, game fields, the undo stack and the 10x12 mailbox tables.
#pragma once
#include <cstdint>

using packed_move = uint32_t;

enum colour_code : int { colour_black = 0, colour_white = 1, colour_empty = 6 };
enum piece_type : int {
  piece_pawn = 0,
  piece_knight = 1,
  piece_bishop = 2,
  piece_rook = 3,
  piece_queen = 4,
  piece_king = 5,
  piece_empty = 6
};

constexpr int free_slot = 99;
constexpr int list_slots = 10;
constexpr int undo_stack_size = 1024;
constexpr int max_ply = 192;  // deepest search ply
// The length of the tables indexed by search ply (lines, killers): max_ply
// and room for the plies a node looks beyond its own.
constexpr int ply_table_size = 256;

inline int mirror_square(int s) { return s ^ 56; }
inline int flip_square(int s) { return s ^ 56; }
inline int square_file(int s) { return s & 7; }
inline int square_row(int s) { return s >> 3; }  // row 0 = rank 8

struct undo_record {
  packed_move move;
  int32_t captured;
  int32_t castle_rights;
  int32_t ep_square;
  int32_t fifty_counter;
  uint64_t hash_key;
};

// Board arrays
extern int square_colour[64];
extern int square_piece[64];

// Mailbox tables
extern const int mailbox_to_square[120];
extern const int square_to_mailbox[64];
extern const int piece_directions[6][8];
extern const int direction_count[6];

// Piece lists, counts, king squares. piece_count is indexed [colour][type]
// for pawn..queen; kings are not counted.
extern int piece_list[2][6][list_slots];
extern int piece_count[2][5];
// For each square with a listed piece, the slot of its list that holds it,
// kept by the three list functions below and the set-up: they look there
// first and search the list when it does not hold the square (after lists
// were written directly).
extern int piece_list_slot[64];
extern int king_square[2];

// Game fields
extern int side_to_move;
extern int side_not_to_move;
extern int castle_rights;
extern int ep_square;
extern int fifty_counter;
extern int game_ply;
extern int ply;
extern uint64_t hash_key;

extern undo_record undo_stack[undo_stack_size];

// History bookkeeping that keeps long games inside the undo stack:
// history_start_ply is game_ply at the last set-up (records below it belong
// to no game of this position), history_ply_offset counts the plies dropped
// from the front of the history by re-basing, so that game_ply +
// history_ply_offset is the true ply of the game.
extern int history_start_ply;
extern int history_ply_offset;
// Game fields of a set-up that the console and xboard dialects use: the
// colour the engine plays (6 for neither) and the history ply recorded at
// the last set-up.
extern int computer_side;
extern int game_move_counter;

void piece_list_remove(int colour, int type, int square);
void piece_list_add(int colour, int type, int square);
// piece_list_move where the cached slot does not hold the square.
void piece_list_move_searched(int colour, int type, int from, int to);
inline void piece_list_move(int colour, int type, int from, int to) {
  int* list = piece_list[colour][type];
  const int i = piece_list_slot[from];
  if (i >= 0 && i < list_slots && list[i] == from) {
    list[i] = to;
    piece_list_slot[to] = i;
    return;
  }
  piece_list_move_searched(colour, type, from, to);
}
