// The accumulator functions of the exported interface. They work on any
// caller-owned accumulator, possibly unaligned, in the interface numbering
// (a1 = 0, colour 0 white); loading, converting and evaluating live with
// the image and the forward pass.
#include "nn/nn_api.h"

#include <cstring>

#include "nn/accumulator.h"

namespace {

// Rows of one piece: half 0 (white's view) and half 1 (black's view).
inline int row_white_view(int type, int colour, int square) { return (2 * type + colour) * 64 + square; }
inline int row_black_view(int type, int colour, int square) { return (2 * type + 1 - colour) * 64 + (square ^ 56); }

// Arguments outside their ranges are ignored rather than read past W0.
inline bool valid_piece(int type, int colour, int square) {
  return type >= 0 && type < 6 && colour >= 0 && colour < 2 && square >= 0 && square < 64;
}

// The caller's buffer may have any alignment: its lanes are reached as
// byte-aligned int16 only.
typedef int16_t unaligned_lane __attribute__((aligned(1)));
inline unaligned_lane* half_of(nn_accumulator* acc, int half) {
  return reinterpret_cast<unaligned_lane*>(reinterpret_cast<unsigned char*>(acc) + half * nn_hidden * 2);
}

void apply_rows(nn_accumulator* acc, int type, int colour, int square, int sign) {
  const int16_t* a = network_image.W0[row_white_view(type, colour, square)];
  const int16_t* b = network_image.W0[row_black_view(type, colour, square)];
  unaligned_lane* h0 = half_of(acc, 0);
  unaligned_lane* h1 = half_of(acc, 1);
  for (int i = 0; i < nn_hidden; ++i) h0[i] = (int16_t)(h0[i] + sign * a[i]);
  for (int i = 0; i < nn_hidden; ++i) h1[i] = (int16_t)(h1[i] + sign * b[i]);
}

}  // namespace

extern "C" void nn_init_accumulator(nn_accumulator* acc) {
  if (!acc) return;
  std::memcpy(half_of(acc, 0), network_image.B0, sizeof network_image.B0);
  std::memcpy(half_of(acc, 1), network_image.B0, sizeof network_image.B0);
}

extern "C" void nn_add_piece(nn_accumulator* acc, int type, int colour, int square) {
  if (acc && valid_piece(type, colour, square)) apply_rows(acc, type, colour, square, 1);
}

extern "C" void nn_del_piece(nn_accumulator* acc, int type, int colour, int square) {
  if (acc && valid_piece(type, colour, square)) apply_rows(acc, type, colour, square, -1);
}

extern "C" void nn_mov_piece(nn_accumulator* acc, int type, int colour, int from, int to) {
  if (!acc || !valid_piece(type, colour, from) || !valid_piece(type, colour, to)) return;
  apply_rows(acc, type, colour, from, -1);
  apply_rows(acc, type, colour, to, 1);
}

extern "C" int nn_update_all_pieces(nn_accumulator* acc, const uint64_t white[6], const uint64_t black[6]) {
  if (!acc) return 0;
  nn_init_accumulator(acc);
  const uint64_t* sides[2] = {white, black};
  for (int colour = 0; colour < 2; ++colour) {
    if (!sides[colour]) continue;
    for (int type = 0; type < 6; ++type)
      for (uint64_t bits = sides[colour][type]; bits; bits &= bits - 1)
        apply_rows(acc, type, colour, __builtin_ctzll(bits), 1);
  }
  return 0;
}
