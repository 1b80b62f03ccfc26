// Table bytes as results, and the answer the probe gives for them.
//
// The answer scale: 0 for a draw; for a win of the side to move in d plies
// (d odd) 9900 - d, so 9899 for mate in one and less the longer the mate
// takes; for a loss in d plies (d even, 0 being mated) -(9900 - d). So a
// quicker win always scores higher and a longer defence less badly, and
// every answer stays below 9901, where a searcher's own mate scores begin:
// a searcher that takes the ply off the answer (v - ply) gets 9900 less
// the plies to mate counted from its root, the same for every line, and
// the quickest mate scores best. The 3- and 4-men tables have no mate
// longer than 90 plies, so their answers stay above 9800, in the range a
// searcher treats as decided rather than as an evaluation to prune on.
// 99999 means the position is not known.
#pragma once
#include <cstdint>

#include "egbb/table.h"

constexpr int eg_unknown_answer = 99999;
constexpr int eg_win_base = 9900;

inline bool eg_is_win(uint8_t b) { return b != eg_draw && b != eg_invalid && ((b - 1) & 1); }
inline bool eg_is_loss(uint8_t b) { return b != eg_draw && b != eg_invalid && !((b - 1) & 1); }
inline int eg_distance(uint8_t b) { return b - 1; }
// The parent's byte for a move into a position with byte b.
inline uint8_t eg_parent_byte(uint8_t b) { return b == eg_draw ? eg_draw : (uint8_t)(b + 1); }
// Order of results for the side to move: quick wins first, long losses above quick ones.
inline int eg_rank(uint8_t b) {
  if (b == eg_draw) return 0;
  return eg_is_win(b) ? 1000 - eg_distance(b) : -1000 + eg_distance(b);
}
inline uint8_t eg_better(uint8_t a, uint8_t b) { return eg_rank(a) >= eg_rank(b) ? a : b; }

inline int eg_answer(uint8_t b) {
  if (b == eg_draw) return 0;
  const int v = eg_win_base - eg_distance(b);
  return eg_is_win(b) ? v : -v;
}
