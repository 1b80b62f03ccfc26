#include "nn/forward.h"

#include "platform/cpu.h"

#include <cstdint>

#if defined(__SSE4_1__) || defined(__AVX2__)
#include <immintrin.h>
#endif

// Host programs may pass buffers of any alignment, so halves are reached
// through int16 lanes declared as byte-aligned rather than through the
// aligned accumulator type.
typedef int16_t unaligned_lane __attribute__((aligned(1)));
static inline const unaligned_lane* half_of(const nn_accumulator* acc, int half) {
  return reinterpret_cast<const unaligned_lane*>(reinterpret_cast<const unsigned char*>(acc) + half * nn_hidden * 2);
}

static inline int output_layer(const int* hidden_sum) {
  int o = 64 * network_image.B2;
  for (int i = 0; i < nn_layer2; ++i) o += hidden_from_sum(hidden_sum[i]) * network_image.W2[i];
  return score_from_output(o);
}

int nn_evaluate_scalar(const nn_accumulator* acc, int side) {
  uint8_t x[2 * nn_hidden];
  const unaligned_lane* own = half_of(acc, side);
  const unaligned_lane* other = half_of(acc, 1 - side);
  for (int k = 0; k < nn_hidden; ++k) {
    const int a = own[k], b = other[k];
    x[k] = (uint8_t)(a < 0 ? 0 : a > 127 ? 127 : a);
    x[nn_hidden + k] = (uint8_t)(b < 0 ? 0 : b > 127 ? 127 : b);
  }
  // Four rows per pass over the inputs: each input is read once for four
  // products, and the four sums stay in registers.
  int sums[nn_layer2];
  for (int i = 0; i < nn_layer2; i += 4) {
    const int8_t* w0 = network_image.W1[i];
    const int8_t* w1 = network_image.W1[i + 1];
    const int8_t* w2 = network_image.W1[i + 2];
    const int8_t* w3 = network_image.W1[i + 3];
    int s0 = 0, s1 = 0, s2 = 0, s3 = 0;
    for (int k = 0; k < 2 * nn_hidden; ++k) {
      const int v = x[k];
      s0 += v * w0[k];
      s1 += v * w1[k];
      s2 += v * w2[k];
      s3 += v * w3[k];
    }
    sums[i] = 64 * network_image.B1[i] + s0;
    sums[i + 1] = 64 * network_image.B1[i + 1] + s1;
    sums[i + 2] = 64 * network_image.B1[i + 2] + s2;
    sums[i + 3] = 64 * network_image.B1[i + 3] + s3;
  }
  return output_layer(sums);
}

#if defined(__SSE4_1__)
// The same scheme as the AVX2 form below at 128 bits: the inputs clipped
// to 0..127 as bytes, unsigned inputs times signed weights added in pairs
// within 16 bits (maddubs; a pair never exceeds 127 x 128 x 2 = 32,512, so
// nothing saturates), the pairs widened to 32 bits by madd with ones. Four
// rows share each load of the inputs, two blocks of 16 inputs per step.
int nn_evaluate_sse41(const nn_accumulator* acc, int side) {
  alignas(16) uint8_t x[2 * nn_hidden];
  const __m128i zero = _mm_setzero_si128();
  for (int half = 0; half < 2; ++half) {
    const unaligned_lane* in = half_of(acc, half == 0 ? side : 1 - side);
    uint8_t* out = x + half * nn_hidden;
    for (int k = 0; k < nn_hidden; k += 16) {
      const __m128i a = _mm_loadu_si128((const __m128i*)(in + k));
      const __m128i b = _mm_loadu_si128((const __m128i*)(in + k + 8));
      _mm_store_si128((__m128i*)(out + k), _mm_max_epi8(_mm_packs_epi16(a, b), zero));
    }
  }
  const __m128i ones = _mm_set1_epi16(1);
  int sums[nn_layer2];
  for (int i = 0; i < nn_layer2; i += 4) {
    __m128i t[4] = {zero, zero, zero, zero};
    for (int k = 0; k < 2 * nn_hidden; k += 32) {
      const __m128i x_lo = _mm_load_si128((const __m128i*)(x + k));
      const __m128i x_hi = _mm_load_si128((const __m128i*)(x + k + 16));
      for (int r = 0; r < 4; ++r) {
        const int8_t* w = network_image.W1[i + r] + k;
        const __m128i lo = _mm_maddubs_epi16(x_lo, _mm_loadu_si128((const __m128i*)w));
        const __m128i hi = _mm_maddubs_epi16(x_hi, _mm_loadu_si128((const __m128i*)(w + 16)));
        t[r] = _mm_add_epi32(t[r], _mm_add_epi32(_mm_madd_epi16(lo, ones), _mm_madd_epi16(hi, ones)));
      }
    }
    // Horizontal sums of the four rows in one go.
    const __m128i s = _mm_hadd_epi32(_mm_hadd_epi32(t[0], t[1]), _mm_hadd_epi32(t[2], t[3]));
    alignas(16) int lanes[4];
    _mm_store_si128((__m128i*)lanes, s);
    for (int r = 0; r < 4; ++r) sums[i + r] = 64 * network_image.B1[i + r] + lanes[r];
  }
  return output_layer(sums);
}
#endif

#if defined(__AVX2__)
// Both halves clipped to 0..127 as bytes, the side to move first.
static inline void clip_inputs_avx2(const nn_accumulator* acc, int side, uint8_t* x) {
  const __m256i zero = _mm256_setzero_si256();
  for (int half = 0; half < 2; ++half) {
    const unaligned_lane* in = half_of(acc, half == 0 ? side : 1 - side);
    uint8_t* out = x + half * nn_hidden;
    for (int k = 0; k < nn_hidden; k += 32) {
      const __m256i a = _mm256_loadu_si256((const __m256i*)(in + k));
      const __m256i b = _mm256_loadu_si256((const __m256i*)(in + k + 16));
      // packs works within 128-bit lanes; the permute restores input order.
      const __m256i p = _mm256_max_epi8(_mm256_packs_epi16(a, b), zero);
      _mm256_store_si256((__m256i*)(out + k), _mm256_permute4x64_epi64(p, 0xD8));
    }
  }
}

// The four row sums of t0..t3 added across their lanes.
static inline __m128i row_sums4(__m256i t0, __m256i t1, __m256i t2, __m256i t3) {
  const __m256i s = _mm256_hadd_epi32(_mm256_hadd_epi32(t0, t1), _mm256_hadd_epi32(t2, t3));
  return _mm_add_epi32(_mm256_castsi256_si128(s), _mm256_extracti128_si256(s, 1));
}

// Unsigned inputs times signed weights added in pairs within 16 bits
// (maddubs); a pair never exceeds 127 x 128 x 2 = 32,512, so nothing
// saturates. The pairs are then widened to 32 bits by madd with ones. Four
// rows share each load of the inputs. Every block of inputs is multiplied,
// zero or not: testing blocks for zero costs more than the rare all-zero
// block saves.
int nn_evaluate_avx2(const nn_accumulator* acc, int side) {
  alignas(32) uint8_t x[2 * nn_hidden];
  clip_inputs_avx2(acc, side, x);

  const __m256i ones = _mm256_set1_epi16(1);
  int sums[nn_layer2];
  for (int i = 0; i < nn_layer2; i += 4) {
    __m256i t0 = _mm256_setzero_si256(), t1 = t0, t2 = t0, t3 = t0;
    const int8_t* w0 = network_image.W1[i];
    const int8_t* w1 = network_image.W1[i + 1];
    const int8_t* w2 = network_image.W1[i + 2];
    const int8_t* w3 = network_image.W1[i + 3];
    for (int k = 0; k < 2 * nn_hidden; k += 32) {
      const __m256i xv = _mm256_load_si256((const __m256i*)(x + k));
      t0 = _mm256_add_epi32(
          t0, _mm256_madd_epi16(_mm256_maddubs_epi16(xv, _mm256_loadu_si256((const __m256i*)(w0 + k))), ones));
      t1 = _mm256_add_epi32(
          t1, _mm256_madd_epi16(_mm256_maddubs_epi16(xv, _mm256_loadu_si256((const __m256i*)(w1 + k))), ones));
      t2 = _mm256_add_epi32(
          t2, _mm256_madd_epi16(_mm256_maddubs_epi16(xv, _mm256_loadu_si256((const __m256i*)(w2 + k))), ones));
      t3 = _mm256_add_epi32(
          t3, _mm256_madd_epi16(_mm256_maddubs_epi16(xv, _mm256_loadu_si256((const __m256i*)(w3 + k))), ones));
    }
    alignas(16) int lanes[4];
    _mm_store_si128((__m128i*)lanes, row_sums4(t0, t1, t2, t3));
    for (int r = 0; r < 4; ++r) sums[i + r] = 64 * network_image.B1[i + r] + lanes[r];
  }
  return output_layer(sums);
}

// The AVX2 form with the AVX-VNNI dot product: one vpdpbusd adds four
// unsigned-by-signed byte products into each 32-bit lane without
// saturating, which is what maddubs, madd and add give together here (they
// never saturate either), in a third of the instructions. Eight rows share
// each load of the inputs, so that eight independent sums hide the
// instruction's latency.
__attribute__((target("avxvnni"))) int nn_evaluate_avx_vnni(const nn_accumulator* acc, int side) {
  alignas(32) uint8_t x[2 * nn_hidden];
  clip_inputs_avx2(acc, side, x);

  int sums[nn_layer2];
  for (int i = 0; i < nn_layer2; i += 8) {
    __m256i t[8];
    for (int r = 0; r < 8; ++r) t[r] = _mm256_setzero_si256();
    for (int k = 0; k < 2 * nn_hidden; k += 32) {
      const __m256i xv = _mm256_load_si256((const __m256i*)(x + k));
#pragma GCC unroll 8
      for (int r = 0; r < 8; ++r)
        t[r] = _mm256_dpbusd_avx_epi32(t[r], xv, _mm256_loadu_si256((const __m256i*)(network_image.W1[i + r] + k)));
    }
    alignas(16) int lanes[8];
    _mm_store_si128((__m128i*)lanes, row_sums4(t[0], t[1], t[2], t[3]));
    _mm_store_si128((__m128i*)(lanes + 4), row_sums4(t[4], t[5], t[6], t[7]));
    for (int r = 0; r < 8; ++r) sums[i + r] = 64 * network_image.B1[i + r] + lanes[r];
  }
  return output_layer(sums);
}

int x86_avx_vnni = -1;

int nn_evaluate_avx2_best(const nn_accumulator* acc, int side) {
  if (x86_avx_vnni < 0) x86_avx_vnni = cpu_has_avx_vnni();
  return x86_avx_vnni ? nn_evaluate_avx_vnni(acc, side) : nn_evaluate_avx2(acc, side);
}
#endif

// Host programs reach this through the exported interface: a side other
// than 0 or 1 would select memory outside the caller's buffer, so it (like a
// missing buffer) scores 0.
extern "C" int nn_evaluate(const nn_accumulator* acc, int side) {
  if (acc == nullptr || (side != 0 && side != 1)) return 0;
  return nn_forward_pass(acc, side);
}
