// Pseudo-legal move generation into the shared move stack, with the
// ordering score of every move computed when it is pushed.
#pragma once
#include <cstdint>
#include "board/board.h"

// Kept in a move word's top byte; push_any takes flags >= move_pawn as a pawn move.
enum move_flag : uint32_t {
  move_capture = 1,
  move_castle = 2,
  move_en_passant = 4,
  move_double_push = 8,
  move_pawn = 16,
  move_promotion = 32
};

constexpr packed_move no_move = 0;
constexpr int move_stack_size = 8192;

struct scored_move {
  packed_move move;
  int32_t score;
};

// e2e4 (52 to 36, flags 24) packs to 0x18002434.
inline packed_move make_move_word(int from, int to, int promotion, int flags) {
  return (uint32_t)(uint8_t)from | ((uint32_t)(uint8_t)to << 8) | ((uint32_t)promotion << 16) | ((uint32_t)flags << 24);
}
inline int move_from(packed_move m) { return (int8_t)(m & 0xff); }
inline int move_to(packed_move m) { return (int8_t)((m >> 8) & 0xff); }
inline int move_promotion_piece(packed_move m) { return (m >> 16) & 0xff; }
inline int move_flags(packed_move m) { return (m >> 24) & 0xff; }

extern scored_move move_stack[move_stack_size];
// Ply p's moves fill entries ply_move_start[p] up to, not including, ply_move_start[p + 1].
extern int ply_move_start[max_ply + 1];
extern const int piece_value[6];

void generate_moves();
void generate_captures();
// Appends at ply_move_start[ply + 1], which must already hold the list's end.
void push_generated_move(int from, int to, int flags);
void push_capture_move(int from, int to, int flags);
// Reads the board as it stands before the move.
int is_risky_capture(packed_move move);
