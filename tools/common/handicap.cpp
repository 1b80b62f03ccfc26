/*
 * Sets up the full start position on a 64-character board, takes pieces off at random and writes
 * what is left as FEN. Every choice is drawn from the caller's stream, so equal stream states give
 * equal text.
 */
#include "tools/common/handicap.h"

#include <cstdio>

// Squares are listed in FEN order (a8 first).
void handicap_fen(random_stream* stream, char* out, size_t size) {
  char board[64];
  const char* back = "rnbqkbnr";
  for (int f = 0; f < 8; ++f) {
    board[f] = back[f];
    board[8 + f] = 'p';
    board[48 + f] = 'P';
    board[56 + f] = (char)(back[f] - 'a' + 'A');
  }
  for (int s = 16; s < 48; ++s) board[s] = '.';
  const int removals = 1 + random_below(stream, 4);
  const int side_mode = random_below(stream, 3);  // 0 white only, 1 black only, 2 both
  for (int k = 0; k < removals; ++k) {
    const int black = side_mode == 2 ? random_below(stream, 2) : side_mode;
    // A draw that hits an empty square or a king is repeated. After 20 misses this removal is
    // dropped.
    for (int tries = 0; tries < 20; ++tries) {
      // Squares 0 to 15 are Black's two ranks, 48 to 63 White's.
      const int s = black ? random_below(stream, 16) : 48 + random_below(stream, 16);
      if (board[s] == '.' || board[s] == 'k' || board[s] == 'K') continue;
      board[s] = '.';
      break;
    }
  }
  char placement[100];
  int n = 0;
  for (int r = 0; r < 8; ++r) {
    int empty = 0;
    for (int f = 0; f < 8; ++f) {
      const char c = board[r * 8 + f];
      if (c == '.') {
        ++empty;
        continue;
      }
      // A run of empty squares becomes one digit: "rnb.k..r" is written "rnb1k2r".
      if (empty) placement[n++] = (char)('0' + empty);
      empty = 0;
      placement[n++] = c;
    }
    if (empty) placement[n++] = (char)('0' + empty);
    if (r < 7) placement[n++] = '/';
  }
  placement[n] = 0;
  char castling[5];
  int c = 0;
  // Kings are never removed, so the rook's corner alone decides each right: 63 is h1, 56 a1, 7 h8
  // and 0 a8.
  if (board[63] == 'R') castling[c++] = 'K';
  if (board[56] == 'R') castling[c++] = 'Q';
  if (board[7] == 'r') castling[c++] = 'k';
  if (board[0] == 'r') castling[c++] = 'q';
  if (!c) castling[c++] = '-';
  castling[c] = 0;
  std::snprintf(out, size, "%s w %s - 0 1", placement, castling);
}
