/*
 * Builds a 64-bit key by XORing entries of polyglot_random64, either from the global board state
 * or from FEN text. Both ways use one table layout: 768 piece-square entries, four for castling,
 * eight for en-passant files and one for White to move. They must pick the same entries, or one
 * position would get two keys.
 */
#include "book/polyglot.h"

#include <cstdio>
#include <cstring>

#include "board/board.h"

uint64_t polyglot_key() {
  uint64_t key = 0;
  for (int s = 0; s < 64; ++s) {
    const int t = square_piece[s], c = square_colour[s];
    if (t > 5 || (c != colour_white && c != colour_black)) continue;
    key ^= polyglot_random64[64 * (2 * t + (c == colour_white ? 1 : 0)) + mirror_square(s)];
  }
  if (castle_rights & 1) key ^= polyglot_random64[768];
  if (castle_rights & 2) key ^= polyglot_random64[769];
  if (castle_rights & 4) key ^= polyglot_random64[770];
  if (castle_rights & 8) key ^= polyglot_random64[771];
  if (ep_square >= 0 && ep_square < 64) {
    const int e = ep_square, f = e & 7;
    auto pawn = [](int s, int colour) {
      return s >= 0 && s < 64 && square_piece[s] == piece_pawn && square_colour[s] == colour;
    };
    // The file counts only when a pawn of the side to move can capture. With White to move and
    // ep_square 20 (e6), that is a white pawn on 27 (d5) or 29 (f5); the tests on f stop a wrap
    // round the edge.
    const bool capture = side_to_move == colour_white
                             ? (f != 0 && pawn(e + 7, colour_white)) || (f != 7 && pawn(e + 9, colour_white))
                             : (f != 0 && pawn(e - 9, colour_black)) || (f != 7 && pawn(e - 7, colour_black));
    if (capture) key ^= polyglot_random64[772 + f];
  }
  if (side_to_move == colour_white) key ^= polyglot_random64[780];
  return key;
}

uint64_t polyglot_key_from_fen(const char* fen) {
  char board[73] = {}, castle[5] = {}, ep[3] = {};
  char side = 0;
  if (std::sscanf(fen, "%72s %c %4s %2s", board, &side, castle, ep) < 1) return 0;
  // grid[rank][file], rank 0 = rank 1.
  char grid[8][8] = {};
  int rank = 7, file = 0;
  for (const char* p = board; *p; ++p) {
    if (*p == '/') {
      --rank;
      file = 0;
    } else if (*p >= '1' && *p <= '8') {
      file += *p - '0';
    } else {
      if (rank >= 0 && rank < 8 && file >= 0 && file < 8) grid[rank][file] = *p;
      ++file;
    }
  }
  // A letter's index is its block of 64 entries: 'N' is 3, so a white knight on g1 uses 64 * 3 + 6
  // = 198.
  static const char kinds[] = "pPnNbBrRqQkK";
  uint64_t key = 0;
  for (int r = 0; r < 8; ++r)
    for (int f = 0; f < 8; ++f) {
      // Empty squares are skipped because strchr would find the terminating zero at index 12,
      // beyond the piece entries.
      const char* k = grid[r][f] ? std::strchr(kinds, grid[r][f]) : nullptr;
      if (k) key ^= polyglot_random64[64 * (int)(k - kinds) + 8 * r + f];
    }
  for (const char* c = castle; *c; ++c) {
    if (*c == 'K') key ^= polyglot_random64[768];
    if (*c == 'Q') key ^= polyglot_random64[769];
    if (*c == 'k') key ^= polyglot_random64[770];
    if (*c == 'q') key ^= polyglot_random64[771];
  }
  if (ep[0] && ep[0] != '-' && ep[0] >= 'a' && ep[0] <= 'h') {
    const int f = ep[0] - 'a';
    const char pawn = side == 'b' ? 'p' : 'P';
    const int r = side == 'b' ? 3 : 4;  // the fourth or fifth rank
    if ((f > 0 && grid[r][f - 1] == pawn) || (f < 7 && grid[r][f + 1] == pawn)) key ^= polyglot_random64[772 + f];
  }
  if (side == 'w') key ^= polyglot_random64[780];
  return key;
}
