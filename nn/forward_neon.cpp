// The aarch64 forms of the forward pass: NEON 16-bit products added in
// pairs into 32 bits over every input, and signed 8-bit dot products into
// 32-bit lanes over the non-zero inputs. The
// clipped inputs (0..127) fit signed bytes, so both forms multiply the same
// bytes; a product never exceeds 127 x 128 in magnitude, a pair 32,512.
#include "nn/forward.h"

#if defined(__aarch64__)
#include <arm_neon.h>

#include <cstring>

#include "platform/cpu.h"

int neon_dot_product = -1;

namespace {

// Both halves clipped to 0..127 as signed bytes, the side to move first.
// The halves are read as bytes: a host's buffer needs no alignment.
void clip_inputs(const nn_accumulator* acc, int side, int8_t* x) {
  const unsigned char* bytes = reinterpret_cast<const unsigned char*>(acc);
  const int16x8_t zero = vdupq_n_s16(0), top = vdupq_n_s16(127);
  for (int half = 0; half < 2; ++half) {
    const unsigned char* in = bytes + (half == 0 ? side : 1 - side) * nn_hidden * 2;
    int8_t* out = x + half * nn_hidden;
    for (int k = 0; k < nn_hidden; k += 8) {
      const int16x8_t a = vreinterpretq_s16_u8(vld1q_u8(in + 2 * k));
      vst1_s8(out + k, vmovn_s16(vminq_s16(vmaxq_s16(a, zero), top)));
    }
  }
}

int output_of(const int* sums) {
  int o = 64 * network_image.B2;
  for (int i = 0; i < nn_layer2; ++i) o += hidden_from_sum(sums[i]) * network_image.W2[i];
  return score_from_output(o);
}

}  // namespace

int nn_evaluate_neon(const nn_accumulator* acc, int side) {
  alignas(16) int8_t x[2 * nn_hidden];
  clip_inputs(acc, side, x);
  int sums[nn_layer2];
  for (int i = 0; i < nn_layer2; ++i) {
    const int8_t* w = network_image.W1[i];
    int32x4_t t = vdupq_n_s32(0);
    for (int k = 0; k < 2 * nn_hidden; k += 16) {
      const int8x16_t xv = vld1q_s8(x + k), wv = vld1q_s8(w + k);
      t = vpadalq_s16(t, vmull_s8(vget_low_s8(xv), vget_low_s8(wv)));
      t = vpadalq_s16(t, vmull_high_s8(xv, wv));
    }
    sums[i] = 64 * network_image.B1[i] + vaddvq_s32(t);
  }
  return output_of(sums);
}

// Only the 4-byte groups of inputs that hold a non-zero byte are
// multiplied (about two thirds of them; the list is made without
// branches): each group, repeated in every lane, against its 128 bytes of
// by-group weights, four rows per dot product. The sums come out in row
// order.
__attribute__((target("arch=armv8.2-a+dotprod"))) int nn_evaluate_neon_dotprod(const nn_accumulator* acc, int side) {
  alignas(16) int8_t x[2 * nn_hidden];
  clip_inputs(acc, side, x);
  uint16_t index[nn_input_groups];
  int n = 0;
  for (int g = 0; g < nn_input_groups; ++g) {
    int32_t v;
    std::memcpy(&v, x + 4 * g, 4);
    index[n] = (uint16_t)g;
    n += v != 0;
  }
  int32x4_t t[8];
  for (int q = 0; q < 8; ++q) t[q] = vdupq_n_s32(0);
  for (int i = 0; i < n; ++i) {
    const int g = index[i];
    int32_t v;
    std::memcpy(&v, x + 4 * g, 4);
    const int8x16_t xg = vreinterpretq_s8_s32(vdupq_n_s32(v));
    for (int q = 0; q < 8; ++q) t[q] = vdotq_s32(t[q], xg, vld1q_s8(w1_by_group[g] + 16 * q));
  }
  int sums[nn_layer2];
  for (int q = 0; q < 8; ++q) {
    alignas(16) int lanes[4];
    vst1q_s32(lanes, t[q]);
    for (int j = 0; j < 4; ++j) sums[4 * q + j] = 64 * network_image.B1[4 * q + j] + lanes[j];
  }
  return output_of(sums);
}

int nn_evaluate_neon_best(const nn_accumulator* acc, int side) {
  if (neon_dot_product < 0) neon_dot_product = cpu_has_dot_product();
  return neon_dot_product ? nn_evaluate_neon_dotprod(acc, side) : nn_evaluate_neon(acc, side);
}

#endif
