#include "board/movetext.h"

#include <cstdio>

#include "board/attack.h"
#include "board/makemove.h"
#include "board/movegen.h"
#include "runtime/settings.h"

char* format_move_text(packed_move move, char out[move_text_size]) {
  const int from = move_from(move), to = move_to(move);
  // Bytes outside 0..63 (no move, corrupted words) still give printable text.
  const int ff = from & 7, fr = 8 - ((from >> 3) & 7), tf = to & 7, tr = 8 - ((to >> 3) & 7);
  if (move_flags(move) & move_promotion) {
    const int p = move_promotion_piece(move);
    const char letter = p == 1 ? 'n' : p == 2 ? 'b' : p == 3 ? 'r' : 'q';
    std::snprintf(out, move_text_size, "%c%d%c%d%c", 'a' + ff, fr, 'a' + tf, tr, letter);
  } else {
    std::snprintf(out, move_text_size, "%c%d%c%d", 'a' + ff, fr, 'a' + tf, tr);
  }
  return out;
}

int parse_move_text(const char* text) {
  auto file_ok = [](char c) { return c >= 'a' && c <= 'h'; };
  auto digit_ok = [](char c) { return c >= '0' && c <= '9'; };
  if (!text || !file_ok(text[0]) || !digit_ok(text[1]) || !file_ok(text[2]) || !digit_ok(text[3])) return -2;
  ply = 0;
  generate_moves();
  const int from = (text[0] - 'a') + 8 * (8 - (text[1] - '0'));
  const int to = (text[2] - 'a') + 8 * (8 - (text[3] - '0'));
  for (int i = ply_move_start[0]; i < ply_move_start[1]; ++i) {
    const packed_move m = move_stack[i].move;
    if (move_from(m) != from || move_to(m) != to) continue;
    if (!(move_flags(m) & move_promotion)) return i;
    switch (text[4]) {
      case 'n':
      case 'N': return i;
      case 'b':
      case 'B': return i + 1;
      case 'r':
      case 'R': return i + 2;
      default: return i + 3;
    }
  }
  return -1;
}

uint64_t perft_nodes(int depth) {
  if (depth <= 0) return 1;
  // One move-stack ply per level: a request deeper than the stack holds is
  // cut to what it holds.
  if (depth > max_ply - ply) depth = max_ply - ply;
  if (depth <= 0) return 1;
  generate_moves();
  uint64_t total = 0;
  const int first = ply_move_start[ply], last = ply_move_start[ply + 1];
  const bool nn = use_nn != 0;
  const int checked = in_check(side_to_move);
  for (int i = first; i < last; ++i) {
    const packed_move m = move_stack[i].move;
    if (!apply_move_with_key(m, key_after_move(m), checked)) continue;
    // At the last level every move is still made and taken back; only the
    // call that would count it as 1 is left out.
    total += depth > 1 ? perft_nodes(depth - 1) : 1;
    if (nn) undo_move_nn();
    else undo_move_hce();
  }
  return total;
}
