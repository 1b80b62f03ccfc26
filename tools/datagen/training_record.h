// One labelled training position, the unit of the training-data files that
// the data generator writes and the trainer reads.
//
// A data file is a plain run of 32-byte records, little-endian, with no
// header, so shards can be joined with cat and a file's record count is its
// size / 32. Squares use the network numbering (a1 = 0, h1 = 7, h8 = 63);
// colours are 0 white, 1 black.
//
//   offset size field
//   0      8    occupancy: bit s set when square s holds a piece
//   8      16   pieces: one 4-bit code per occupied square, in increasing
//               square order, low nibble first; code = colour * 6 + type
//               (type 0 pawn .. 5 king); unused nibbles are 0
//   24     2    score: int16, internal units, from the side to move's view
//   26     1    result: 0 side to move lost, 1 draw, 2 side to move won,
//               3 no result known (game cut off)
//   27     1    side to move: 0 white, 1 black
//   28     2    ply: uint16, plies since the game's start position
//   30     2    spare, written as 0
#pragma once
#include <cstdint>
#include <cstring>

constexpr int record_size = 32;
constexpr int result_loss = 0;
constexpr int result_draw = 1;
constexpr int result_win = 2;
constexpr int result_unknown = 3;

struct training_record {
  uint64_t occupancy;
  uint8_t pieces[16];
  int16_t score;
  uint8_t result;
  uint8_t side;
  uint16_t ply;
  uint16_t spare;
};
static_assert(sizeof(training_record) == record_size, "record layout");

// Fills the occupancy and piece nibbles from 64 square codes (-1 empty,
// else colour * 6 + type). Returns 0 when more than 32 pieces are given.
inline int pack_record_board(training_record* r, const int codes[64]) {
  r->occupancy = 0;
  std::memset(r->pieces, 0, sizeof r->pieces);
  int n = 0;
  for (int s = 0; s < 64; ++s) {
    if (codes[s] < 0) continue;
    if (n >= 32) return 0;
    r->occupancy |= 1ULL << s;
    r->pieces[n >> 1] |= (uint8_t)((codes[s] & 15) << ((n & 1) * 4));
    ++n;
  }
  return 1;
}

// Lists the pieces of a record: squares[i] and codes[i] for i < count.
// Codes above 11 (corrupt data) are reported as -1 so callers can skip
// the record. Returns the piece count.
inline int unpack_record_board(const training_record* r, int squares[32], int codes[32]) {
  int n = 0;
  for (uint64_t bits = r->occupancy; bits && n < 32; bits &= bits - 1) {
    const int code = (r->pieces[n >> 1] >> ((n & 1) * 4)) & 15;
    squares[n] = __builtin_ctzll(bits);
    codes[n] = code < 12 ? code : -1;
    ++n;
  }
  return n;
}

// Network feature rows of a piece (interface numbering): the white view's
// row and the black view's row.
inline int record_row_white_view(int type, int colour, int square) { return (2 * type + colour) * 64 + square; }
inline int record_row_black_view(int type, int colour, int square) {
  return (2 * type + 1 - colour) * 64 + (square ^ 56);
}
