// The network image (also the format of "velmora.nn"), the compiled-in
// image, the loaders, the start-up load and the text-form converter.
#pragma once
#include <cstddef>
#include <cstdint>

constexpr int nn_inputs = 768;
constexpr int nn_hidden = 1024;
constexpr int nn_layer2 = 32;
constexpr size_t nn_image_size = 1641026;
constexpr int nn_parameter_count = 853057;

struct nn_image {
  char name[256];
  char author[256];
  int16_t W0[nn_inputs][nn_hidden];
  int16_t B0[nn_hidden];
  int8_t W1[nn_layer2][2 * nn_hidden];
  int8_t B1[nn_layer2];
  int8_t W2[nn_layer2];
  int8_t B2;
  int8_t spare;
};
static_assert(sizeof(nn_image) == nn_image_size, "image layout");

extern nn_image network_image;
extern const nn_image& builtin_network_image;
extern int network_not_ready;

// The second layer's weights by groups of four inputs: for each group the
// four weights of row 0, then of row 1, ... of row 31 (128 bytes), so that
// one group's products for all 32 rows come from adjacent bytes. The
// AVX-VNNI and NEON dot-product forms read them;
// prepare_forward_weights makes them (and the by-pair tables below) from
// network_image, and the loaders call it, so whatever else writes the
// image must call it too.
constexpr int nn_input_groups = 2 * nn_hidden / 4;
extern int8_t w1_by_group[nn_input_groups][4 * nn_layer2];
// The same weights by pairs of inputs: for each pair the two weights of
// row 0, then of row 1, ... of row 31 (64 bytes), for the AVX-512 form,
// which makes its groups of four from any two pairs.
extern int8_t w1_by_pair[nn_hidden][2 * nn_layer2];
// The same weights by unit: for each first-layer unit k the weight of its
// input in the side to move's half (input k) and in the other half (input
// nn_hidden + k) for row 0, then for row 1, ... of row 31 (64 bytes), for
// the SSE4.1 and AVX2 forms, which multiply by these pairs. A unit is
// often non-zero in both halves or in neither, so that these pairs leave
// fewer non-zero ones (about 320 in the bench's positions) than adjacent
// inputs do (about 400), and each is one 64-byte line of weights.
extern int8_t w1_by_unit[nn_hidden][2 * nn_layer2];
// The same weights by input: each input's 32 weights in row order, for the
// scalar form, whose loop over one input's rows the compiler makes vector
// code of (as it cannot of rows four bytes apart).
extern int8_t w1_by_input[2 * nn_hidden][nn_layer2];
// Each group's byte offset into the by-group weights, each 8 groups in the
// order the AVX2 group lister (of the AVX-VNNI form) meets them in (0, 1, 4,
// 5, 2, 3, 6, 7).
extern int32_t w1_group_offsets[nn_input_groups];
// For each unit the largest of the 32 weights of its input in the side to
// move's half and of those of its input in the other half, in size, 128
// taken as 127 (0..127), and each unit's byte offset into the by-unit weights plus 1
// (the low 6 bits are free): the SSE4.1 and AVX2 forms bound their pair
// sums with them.
extern uint8_t w1_input_bounds[2 * nn_hidden];
extern uint16_t w1_pair_offsets[nn_hidden];
// The second layer's biases (times 64) and the output weights as 16-bit
// lanes in the order that packing the SSE4.1 and AVX2 forms' 32-bit sums of
// the even and of the odd rows leaves them in: each 8 rows from 8q as rows
// 8q + 0, 2, 4, 6, 1, 3, 5, 7 (nn_packed_row).
constexpr int nn_packed_row(int lane) { return lane / 8 * 8 + (lane % 8 < 4 ? 2 * (lane % 8) : 2 * (lane % 8) - 7); }
extern int16_t b1_by_packed_row[nn_layer2];
extern int16_t w2_by_packed_row[nn_layer2];
// The first layer's weights as bytes, for the accumulator updates of the
// SSE4.1 and AVX2 builds, which then read half the bytes of the int16 rows
// (768 KB). Made only when every weight of W0 fits a byte (w0_narrow_exact
// 1); the updates read W0 otherwise. Each byte holds its weight plus 128
// (0..255), so that the byte interleave of two rows, multiplied and added
// in pairs by the signed bytes (1, -1), gives their difference in 16-bit
// lanes with one instruction: (a + 128) - (b + 128). The rows come in
// chunks of nn_narrow_chunk lanes (one vector of bytes), laid out so that
// the interleave of the low bytes of each 128-bit lane gives the chunk's
// first half of lanes in order and that of the high bytes its second half:
// in order for 16-byte vectors; with 32-byte vectors, lanes 8..15 and
// 16..23 of a chunk trade places (nn_narrow_lane).
#if defined(__AVX2__)
constexpr int nn_narrow_chunk = 32;
#else
constexpr int nn_narrow_chunk = 16;
#endif
// The lane of a chunk that byte b of its vector holds.
constexpr int nn_narrow_lane(int b) { return nn_narrow_chunk == 32 && b >= 8 && b < 24 ? (b < 16 ? b + 8 : b - 8) : b; }
#if defined(__SSE4_1__)
extern uint8_t w0_narrow[nn_inputs][nn_hidden];
extern int w0_narrow_exact;
#endif
void prepare_forward_weights();

extern "C" {
int nn_load(const char* path);
int nn_load_from_memory(const void* data, size_t size);
int nn_convert();
}

void load_network();
