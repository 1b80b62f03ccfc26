#include "nn/forward.h"

#include "platform/cpu.h"

#include <bit>
#include <cstdint>
#include <cstring>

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

// Adds 64 times each row's bias to the row sums.
static inline void add_row_biases(int* sums) {
  for (int r = 0; r < nn_layer2; ++r) sums[r] += 64 * network_image.B1[r];
}

// Most clipped inputs are 0 (about two thirds), so only the others are
// multiplied: each adds its 32 products through the by-input weights. The
// non-zero inputs are found eight at a time: the clipped inputs are 0..127,
// so adding 127 to each byte of a word sets the byte's top bit exactly when
// the byte is not 0, and never carries into the next byte.
int nn_evaluate_scalar(const nn_accumulator* acc, int side) {
  alignas(8) uint8_t x[2 * nn_hidden];
  const unaligned_lane* own = half_of(acc, side);
  const unaligned_lane* other = half_of(acc, 1 - side);
  for (int k = 0; k < nn_hidden; ++k) {
    const int a = own[k], b = other[k];
    x[k] = (uint8_t)(a < 0 ? 0 : a > 127 ? 127 : a);
    x[nn_hidden + k] = (uint8_t)(b < 0 ? 0 : b > 127 ? 127 : b);
  }
  int sums[nn_layer2] = {};
  for (int base = 0; base < 2 * nn_hidden; base += 8) {
    uint64_t word;
    std::memcpy(&word, x + base, sizeof word);
    for (uint64_t nonzero = (word + 0x7F7F7F7F7F7F7F7FULL) & 0x8080808080808080ULL; nonzero; nonzero &= nonzero - 1) {
      const int k = base + std::countr_zero(nonzero) / 8;
      const int v = x[k];
      const int8_t* w = w1_by_input[k];
      for (int r = 0; r < nn_layer2; ++r) sums[r] += v * w[r];
    }
  }
  add_row_biases(sums);
  return output_layer(sums);
}

#if defined(__SSE4_1__)
// The SSE4.1 and AVX2 forms by pairs of inputs, each pair a unit's input
// in the side to move's half and its input in the other half (k and
// nn_hidden + k), with the pair sums kept in 16 bits over steps of sixteen
// pairs. The two inputs of a unit are often both non-zero or both 0, so
// that these pairs leave about 320 non-zero ones in the bench's positions,
// where pairs of adjacent inputs leave about 400 (the pass is bound by
// loading their weights, a 64-byte line a pair, from the second-level
// cache: the 64 KB of weights do not fit the first). A pair's two values
// repeated in every 16-bit lane times its 64 bytes of weights (two per
// row) gives, by maddubs (unsigned by signed, added in pairs within 16
// bits), each of 32 rows' pair sum in its own 16-bit lane; a pair sum
// never exceeds 127 x 128 x 2 = 32,512 in size, so nothing saturates. That
// is 32 products per 32 bytes multiplied and no widening multiply, where
// groups of four inputs, most of which hold one non-zero input, take a
// multiply and a widening one per 32 products, most of them by 0. The pair
// sums of a step are added in 16 bits when the pairs' classes (below) add
// up to at most pair_class_limit, which in the bench's positions every
// step does: the inputs are small (about 23 on average where they are not
// 0); a step whose classes pass it goes by fours, or
// pair by pair where a four's pass it too. Each step's 16-bit sums are then
// widened by shifts (even rows by a shift up and back, odd rows by a shift
// back) into 32-bit sums of the even and of the odd rows.
//
// A pair's bound b = x0 m0 + x1 m1 is its values times the largest weights
// of its inputs in size, each taken as at most 127 (w1_input_bounds), so
// that the weights can be the signed operand of the maddubs that makes it;
// b x 128 / 127 is at least each of its pair sums in size. Its class is
// (126 b >> 16) + 1, 1..63, so b < 65,536 / 126 x class, and the pair sums
// of pairs whose classes add up to at most 62 add up to less than 32,248 x
// 128 / 127, under 32,502.
//
// The listers clip the 8 (SSE4.1) or 16 (AVX2) units from k of both halves
// into one register and make each pair a 32-bit entry: its byte offset into
// the by-unit weights plus its class in the low 16 bits and its two values
// in the high 16 (so the entry passes 65,535 exactly when a value is
// non-zero); the non-zero pairs' entries are moved to the front and stored
// onto the list, padded with entries of 0 (pair 0 at value 0, class 0) to a
// whole number of steps. packs(a, b) of the side to move's 8 units a from
// k and the other half's 8 b from k puts a's bytes before b's (in each
// 128-bit lane of the AVX2 packs of 16 and 16), and one byte shuffle
// interleaves them into the units' pairs in order, as the offsets and the
// bounds are kept.
namespace {

constexpr int pairs_per_step = 16;
constexpr int pair_class_limit = 62;
constexpr uint32_t pair_class_bits = 63;
constexpr uint32_t pair_offset_bits = 0xFFC0;

// Room for every pair and the 16 that the last stores of a lister (and the
// padding of the last step) may write beyond them.
constexpr int pair_list_room = nn_hidden + 16;

inline int whole_steps(int n) { return (n + pairs_per_step - 1) / pairs_per_step * pairs_per_step; }

inline const char* pair_weight_bytes(uint32_t entry) {
  return reinterpret_cast<const char*>(w1_by_unit) + (entry & pair_offset_bits);
}

// The byte shuffle that takes a 128-bit lane of 8 values of one half and
// then 8 of the other to the 8 pairs of the units in order.
inline __m128i unit_interleave() { return _mm_setr_epi8(0, 8, 1, 9, 2, 10, 3, 11, 4, 12, 5, 13, 6, 14, 7, 15); }

// For each 4-bit mask, the byte shuffle that brings the 32-bit lanes of its
// set bits to the front (the other bytes 0).
struct lane_shuffles {
  alignas(16) uint8_t at[16][16];
};
constexpr lane_shuffles make_lane_shuffles() {
  lane_shuffles t{};
  for (int m = 0; m < 16; ++m) {
    int n = 0;
    for (int b = 0; b < 4; ++b)
      if (m & (1 << b)) {
        for (int j = 0; j < 4; ++j) t.at[m][4 * n + j] = (uint8_t)(4 * b + j);
        ++n;
      }
    for (int j = 4 * n; j < 16; ++j) t.at[m][j] = 0x80;
  }
  return t;
}
constexpr lane_shuffles compress_quads = make_lane_shuffles();

// The number of set bits of a mask, counted in its own register: the
// compiler's popcnt would clear its destination first (some processors
// wait on the old value of the destination), which costs an instruction
// per count; counted in place the only input is the mask itself.
inline uint64_t set_bits_in_place(uint64_t mask) {
#if defined(__POPCNT__)
  __asm__("popcntq %0, %0" : "+r"(mask));
  return mask;
#else
  return (uint64_t)__builtin_popcountll(mask);
#endif
}

// Stores the non-zero pairs' entries of e (4 entries) at end; returns the
// new end. The mask is scaled to its shuffle's byte offset (16 a mask) in
// its register, which leaves its count of set bits as it was.
inline uint32_t* store_nonzero_sse41(uint32_t* end, __m128i e, __m128i value_zero) {
  const uint64_t mask = (unsigned)_mm_movemask_ps(_mm_castsi128_ps(_mm_cmpgt_epi32(e, value_zero)));
  const uint64_t offset = mask * sizeof compress_quads.at[0];
  const __m128i order = _mm_load_si128((const __m128i*)(&compress_quads.at[0][0] + offset));
  _mm_storeu_si128((__m128i*)end, _mm_shuffle_epi8(e, order));
  return end + set_bits_in_place(offset);
}

inline int nonzero_pairs_sse41(const nn_accumulator* acc, int side, uint32_t* entries) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i value_zero = _mm_set1_epi32(65535);
  const __m128i class_scale = _mm_set1_epi16(126);
  const __m128i* offsets = (const __m128i*)w1_pair_offsets;
  const __m128i* bounds = (const __m128i*)w1_input_bounds;
  const __m128i interleave = unit_interleave();
  const unaligned_lane* own = half_of(acc, side);
  const unaligned_lane* other = half_of(acc, 1 - side);
  uint32_t* end = entries;
  for (int block = 0; block < nn_hidden; block += 32) {
    // A block of 32 units that are 0 in both halves lists nothing and is
    // passed over after one test (see nonzero_pairs_avx2). The test takes
    // 32 units, not 8: by 8 its outcome would change too often to be
    // predicted.
    __m128i top = zero;
    for (int k = block; k < block + 32; k += 8)
      top = _mm_max_epi16(
          top, _mm_max_epi16(_mm_loadu_si128((const __m128i*)(own + k)), _mm_loadu_si128((const __m128i*)(other + k))));
    if (_mm_movemask_epi8(_mm_cmpgt_epi16(top, zero)) == 0) {
      offsets += 4, bounds += 4;
      continue;
    }
    for (int k = block; k < block + 32; k += 8, ++offsets, ++bounds) {
      const __m128i a = _mm_loadu_si128((const __m128i*)(own + k));
      const __m128i b = _mm_loadu_si128((const __m128i*)(other + k));
      const __m128i x = _mm_shuffle_epi8(_mm_max_epi8(_mm_packs_epi16(a, b), zero), interleave);
      const __m128i bound = _mm_maddubs_epi16(x, _mm_load_si128(bounds));
      // The offsets come with 1 added: the class's 1.
      const __m128i code = _mm_add_epi16(_mm_load_si128(offsets), _mm_mulhi_epu16(bound, class_scale));
      end = store_nonzero_sse41(end, _mm_unpacklo_epi16(code, x), value_zero);
      end = store_nonzero_sse41(end, _mm_unpackhi_epi16(code, x), value_zero);
    }
  }
  for (int j = 0; j < 4; ++j) _mm_storeu_si128((__m128i*)(end + 4 * j), zero);
  return whole_steps((int)(end - entries));
}

// Adds the 16-bit row sums of rows 8h + 0..7 (in s) to the 32-bit sums of
// the even rows (e) and of the odd rows (o).
inline void widen_rows_sse41(__m128i s, __m128i& e, __m128i& o) {
  e = _mm_add_epi32(e, _mm_srai_epi32(_mm_slli_epi32(s, 16), 16));
  o = _mm_add_epi32(o, _mm_srai_epi32(s, 16));
}

// The score from the 32 row sums as 16-bit lanes, 8 rows a register in
// nn_packed_row order, saturated where they pass 16 bits: a row sum beyond
// them, with its bias of at most 8,192 in size (added saturating), stays
// beyond the hidden unit's range 0..8,191 on the same side, so the unit is
// the same 0 or 127.
inline int output_from_packed_rows_sse41(const __m128i* p) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i top = _mm_set1_epi16(127);
  __m128i o = zero;
  for (int q = 0; q < 4; ++q) {
    const __m128i s = _mm_adds_epi16(p[q], _mm_load_si128((const __m128i*)(b1_by_packed_row + 8 * q)));
    const __m128i h = _mm_min_epi16(_mm_srai_epi16(_mm_max_epi16(s, zero), 6), top);
    o = _mm_add_epi32(o, _mm_madd_epi16(h, _mm_load_si128((const __m128i*)(w2_by_packed_row + 8 * q))));
  }
  o = _mm_add_epi32(o, _mm_unpackhi_epi64(o, o));
  o = _mm_add_epi32(o, _mm_shuffle_epi32(o, 1));
  return score_from_output(64 * network_image.B2 + _mm_cvtsi128_si32(o));
}

// The classes of `count` (16 or 32) entries from `step` added: each is the
// low byte of its entry, at most 63, so the classes of four registers of
// entries fit one byte, and one sum of absolute differences per four adds
// the bytes of each 64-bit lane.
template <int count>
inline int listed_classes_sse41(const uint32_t* step) {
  const __m128i class_bits = _mm_set1_epi32(pair_class_bits);
  __m128i sum = _mm_setzero_si128();
  for (int h = 0; h < count; h += 16) {
    __m128i bytes = _mm_setzero_si128();
    for (int q = 0; q < 4; ++q)
      bytes = _mm_add_epi8(bytes, _mm_and_si128(_mm_load_si128((const __m128i*)(step + h + 4 * q)), class_bits));
    sum = _mm_add_epi64(sum, _mm_sad_epu8(bytes, _mm_setzero_si128()));
  }
  return _mm_cvtsi128_si32(_mm_add_epi64(sum, _mm_unpackhi_epi64(sum, sum)));
}

// Adds the pair sums of `count` entries from `step` in 16 bits to s (rows
// 8q + 0..7 in s[q]).
template <int count>
inline void add_listed_pairs_sse41(const uint32_t* step, __m128i* s) {
  // The values of entry j of four, repeated in every 16-bit lane.
  const __m128i pick[4] = {_mm_set1_epi16(0x0302), _mm_set1_epi16(0x0706), _mm_set1_epi16(0x0B0A),
                           _mm_set1_epi16(0x0F0E)};
  for (int q = 0; q < count / 4; ++q) {
    const __m128i quad = _mm_load_si128((const __m128i*)(step + 4 * q));
#pragma GCC unroll 4
    for (int j = 0; j < 4; ++j) {
      const __m128i x = _mm_shuffle_epi8(quad, pick[j]);
      const __m128i* w = (const __m128i*)pair_weight_bytes(step[4 * q + j]);
      for (int r = 0; r < 4; ++r) s[r] = _mm_add_epi16(s[r], _mm_maddubs_epi16(x, _mm_load_si128(w + r)));
    }
  }
}

// A step whose pair sums may not fit 16 bits together: by fours where a
// four's classes allow, else pair by pair (kept out of line, so that the
// usual steps keep their sums in registers). sums: even and odd rows of
// rows 0..7, 8..15, 16..23, 24..31.
__attribute__((noinline)) void add_step_by_parts_sse41(const uint32_t* step, __m128i* sums) {
  for (int h = 0; h < pairs_per_step; h += 4) {
    uint32_t classes = 0;
    for (int j = h; j < h + 4; ++j) classes += step[j] & pair_class_bits;
    const int part = classes <= (uint32_t)pair_class_limit ? 4 : 1;
    for (int j = h; j < h + 4; j += part) {
      __m128i s[4];
      for (int q = 0; q < 4; ++q) s[q] = _mm_setzero_si128();
      for (int k = j; k < j + part; ++k) {
        const __m128i x = _mm_set1_epi16((int16_t)(step[k] >> 16));
        const __m128i* w = (const __m128i*)pair_weight_bytes(step[k]);
        for (int q = 0; q < 4; ++q) s[q] = _mm_add_epi16(s[q], _mm_maddubs_epi16(x, _mm_load_si128(w + q)));
      }
      for (int q = 0; q < 4; ++q) widen_rows_sse41(s[q], sums[2 * q], sums[2 * q + 1]);
    }
  }
}

}  // namespace

// Two steps at once where their classes together allow, as in the AVX2
// form.
int nn_evaluate_sse41(const nn_accumulator* acc, int side) {
  alignas(16) uint32_t entries[pair_list_room];
  const int n = nonzero_pairs_sse41(acc, side, entries);
  __m128i sums[8];
  for (int q = 0; q < 8; ++q) sums[q] = _mm_setzero_si128();
  for (int i = 0; i < n;) {
    const uint32_t* step = entries + i;
    __m128i s[4];
    for (int q = 0; q < 4; ++q) s[q] = _mm_setzero_si128();
    if (i + 2 * pairs_per_step <= n && listed_classes_sse41<2 * pairs_per_step>(step) <= pair_class_limit) {
      add_listed_pairs_sse41<2 * pairs_per_step>(step, s);
      i += 2 * pairs_per_step;
    } else if (listed_classes_sse41<pairs_per_step>(step) <= pair_class_limit) {
      add_listed_pairs_sse41<pairs_per_step>(step, s);
      i += pairs_per_step;
    } else {
      add_step_by_parts_sse41(step, sums);
      i += pairs_per_step;
      continue;
    }
    for (int q = 0; q < 4; ++q) widen_rows_sse41(s[q], sums[2 * q], sums[2 * q + 1]);
  }
  // Rows 8q + 0, 2, 4, 6 (the even rows) then 8q + 1, 3, 5, 7.
  __m128i packed[4];
  for (int q = 0; q < 4; ++q) packed[q] = _mm_packs_epi32(sums[2 * q], sums[2 * q + 1]);
  return output_from_packed_rows_sse41(packed);
}
#endif

#if defined(__AVX2__)
namespace {

// For each 8-bit mask, the numbers of its set bits' 32-bit lanes in order
// as bytes: widened to 32 bits, the permutation that brings those lanes to
// the front. Eight bytes a mask, so that the mask indexes the table by the
// scale of an address.
struct lane_numbers {
  alignas(64) uint8_t at[256][8];
};
constexpr lane_numbers make_lane_numbers() {
  lane_numbers t{};
  for (int m = 0; m < 256; ++m) {
    int n = 0;
    for (int b = 0; b < 8; ++b)
      if (m & (1 << b)) t.at[m][n++] = (uint8_t)b;
  }
  return t;
}
constexpr lane_numbers compress_lane_numbers = make_lane_numbers();

inline __m256i lane_order(unsigned mask) {
  return _mm256_cvtepu8_epi32(_mm_loadl_epi64((const __m128i*)compress_lane_numbers.at[mask]));
}

// Room for every group and the 8 that the last stores of nonzero_groups_avx2
// may write beyond them.
constexpr int group_list_room = nn_input_groups + 8;

// The inputs clipped to 0..127, both halves, the side to move first, in one
// pass with the search for non-zero 4-byte groups: each 32 inputs are
// clipped into one register, and its non-zero groups (a group is non-zero
// exactly when its 32-bit lane is positive), values and byte offsets into
// the by-group weights, are moved to the front by one permutation each and
// stored onto two lists; returns their number. packs works within 128-bit
// lanes, so the groups come out of input order; the offsets follow them,
// and the sums do not depend on the order.
//
// The groups of the 32-bit lanes of packs(a, b), a and b the 16 inputs
// from k and from k + 16 (per 128-bit lane two groups of a, then two of b),
// are the next 8 offsets of w1_group_offsets, which keeps them in that
// order.
inline int nonzero_groups_avx2(const nn_accumulator* acc, int side, int32_t* values, int32_t* groups) {
  const __m256i zero = _mm256_setzero_si256();
  const int32_t* offsets = w1_group_offsets;
  int n = 0;
  for (int half = 0; half < 2; ++half) {
    const unaligned_lane* in = half_of(acc, half == 0 ? side : 1 - side);
    for (int k = 0; k < nn_hidden; k += 32) {
      const __m256i a = _mm256_loadu_si256((const __m256i*)(in + k));
      const __m256i b = _mm256_loadu_si256((const __m256i*)(in + k + 16));
      const __m256i x = _mm256_max_epi8(_mm256_packs_epi16(a, b), zero);
      const int mask = _mm256_movemask_ps(_mm256_castsi256_ps(_mm256_cmpgt_epi32(x, zero)));
      const __m256i order = lane_order(mask);
      _mm256_storeu_si256((__m256i*)(values + n), _mm256_permutevar8x32_epi32(x, order));
      const __m256i offset = _mm256_load_si256((const __m256i*)offsets);
      _mm256_storeu_si256((__m256i*)(groups + n), _mm256_permutevar8x32_epi32(offset, order));
      n += __builtin_popcount(mask);
      offsets += 8;
    }
  }
  return n;
}

// The 32 row sums, in row order in t[0..3], with the biases added.
inline int* finish_sums_avx2(const __m256i* t, int* sums) {
  for (int q = 0; q < 4; ++q) _mm256_storeu_si256((__m256i*)(sums + 8 * q), t[q]);
  add_row_biases(sums);
  return sums;
}

}  // namespace

// The pair scheme of nn_evaluate_sse41 at 256 bits.
namespace {

// Stores the entries of e whose pair is non-zero (those above value_zero) at
// end, moved to the front; returns the new end.
inline uint32_t* store_nonzero_avx2(uint32_t* end, __m256i e, __m256i value_zero) {
  const uint64_t mask = (unsigned)_mm256_movemask_ps(_mm256_castsi256_ps(_mm256_cmpgt_epi32(e, value_zero)));
  _mm256_storeu_si256((__m256i*)end, _mm256_permutevar8x32_epi32(e, lane_order(mask)));
  return end + set_bits_in_place(mask);
}

// The 16 entries of the units whose pairs are in x (16 units in order from
// unit k), stored onto the list from end where non-zero.
inline uint32_t* list_unit_pairs_avx2(uint32_t* end, __m256i x, int k, __m256i class_scale, __m256i value_zero) {
  const __m256i bound = _mm256_maddubs_epi16(x, _mm256_load_si256((const __m256i*)(w1_input_bounds + 2 * k)));
  // The offsets come with 1 added: the class's 1.
  const __m256i code = _mm256_add_epi16(_mm256_load_si256((const __m256i*)(w1_pair_offsets + k)),
                                        _mm256_mulhi_epu16(bound, class_scale));
  end = store_nonzero_avx2(end, _mm256_unpacklo_epi16(code, x), value_zero);
  return store_nonzero_avx2(end, _mm256_unpackhi_epi16(code, x), value_zero);
}

// The AVX2 lister (see nn_evaluate_sse41), 32 units a step: packs of the
// side to move's units k..k+15 and k+16..k+31 gives in its first 128-bit
// lane units k..k+7 and k+16..k+23, in its second k+8..k+15 and
// k+24..k+31, and the same of the other half; the low and the high byte
// interleaves of the two are then the pairs of units k..k+15 and
// k+16..k+31 in order. One permutation per 8 entries. A step whose 32
// units are 0 in both halves lists nothing and is passed over after one
// test: networks are installed with their most often active units first
// (velmora_install_network), so the last steps' units are rarely above 0
// and such steps are common. In a network of any other order the tests
// only cost time (a few per cent of the pass).
inline int nonzero_pairs_avx2(const nn_accumulator* acc, int side, uint32_t* entries) {
  const __m256i zero = _mm256_setzero_si256();
  const __m256i value_zero = _mm256_set1_epi32(65535);
  const __m256i class_scale = _mm256_set1_epi16(126);
  const unaligned_lane* own = half_of(acc, side);
  const unaligned_lane* other = half_of(acc, 1 - side);
  uint32_t* end = entries;
  for (int k = 0; k < nn_hidden; k += 32) {
    const __m256i a = _mm256_max_epi8(_mm256_packs_epi16(_mm256_loadu_si256((const __m256i*)(own + k)),
                                                         _mm256_loadu_si256((const __m256i*)(own + k + 16))),
                                      zero);
    const __m256i b = _mm256_max_epi8(_mm256_packs_epi16(_mm256_loadu_si256((const __m256i*)(other + k)),
                                                         _mm256_loadu_si256((const __m256i*)(other + k + 16))),
                                      zero);
    const __m256i any = _mm256_or_si256(a, b);
    if (_mm256_testz_si256(any, any)) continue;
    end = list_unit_pairs_avx2(end, _mm256_unpacklo_epi8(a, b), k, class_scale, value_zero);
    end = list_unit_pairs_avx2(end, _mm256_unpackhi_epi8(a, b), k + 16, class_scale, value_zero);
  }
  _mm256_storeu_si256((__m256i*)end, zero);
  _mm256_storeu_si256((__m256i*)(end + 8), zero);
  return whole_steps((int)(end - entries));
}

// Adds the 16-bit row sums of rows 16h + 0..15 (in s) to the 32-bit sums
// of the even rows (e) and of the odd rows (o): the even rows by a multiply
// by 1 and 0 and adding of each two 16-bit lanes, the odd ones by a shift.
inline void widen_rows_avx2(__m256i s, __m256i even_ones, __m256i& e, __m256i& o) {
  e = _mm256_add_epi32(e, _mm256_madd_epi16(s, even_ones));
  o = _mm256_add_epi32(o, _mm256_srai_epi32(s, 16));
}

inline const __m256i* pair_weights(uint32_t entry) { return (const __m256i*)pair_weight_bytes(entry); }

// The weights of the pair of the entry at e, given the bits of an entry that
// are not its offset (~pair_offset_bits): one and-not with the entry in
// memory (BMI1) instead of a load and an and (g++ 12 makes those two of
// _andn_u32 with a mask that does not change).
inline const __m256i* listed_pair_weights(const uint32_t* e, uint32_t not_offset) {
#if defined(__BMI__)
  // Written as 32 bits, which clears the register's upper half.
  uint64_t offset;
  __asm__("andnl %2, %1, %k0" : "=r"(offset) : "r"(not_offset), "m"(*e));
#else
  const uint64_t offset = *e & ~not_offset;
#endif
  return (const __m256i*)(reinterpret_cast<const char*>(w1_by_unit) + offset);
}

// The two values of an entry (its high 16 bits) repeated in every 16-bit
// lane, straight from the list.
inline __m256i pair_values(const uint32_t* entry) {
  return _mm256_broadcastw_epi16(_mm_loadu_si16(reinterpret_cast<const char*>(entry) + 2));
}

// A step whose pair sums may not fit 16 bits together: by fours where a
// four's classes allow, else pair by pair (kept out of line, so that the
// usual steps keep their sums in registers).
__attribute__((noinline)) void add_step_by_parts(const uint32_t* step, __m256i* sums) {
  const __m256i even_ones = _mm256_set1_epi32(1);
  for (int h = 0; h < pairs_per_step; h += 4) {
    uint32_t classes = 0;
    for (int j = h; j < h + 4; ++j) classes += step[j] & pair_class_bits;
    const int part = classes <= (uint32_t)pair_class_limit ? 4 : 1;
    for (int j = h; j < h + 4; j += part) {
      __m256i s0 = _mm256_setzero_si256(), s1 = s0;
      for (int k = j; k < j + part; ++k) {
        const __m256i x = pair_values(step + k);
        const __m256i* w = pair_weights(step[k]);
        s0 = _mm256_add_epi16(s0, _mm256_maddubs_epi16(x, _mm256_load_si256(w)));
        s1 = _mm256_add_epi16(s1, _mm256_maddubs_epi16(x, _mm256_load_si256(w + 1)));
      }
      widen_rows_avx2(s0, even_ones, sums[0], sums[1]);
      widen_rows_avx2(s1, even_ones, sums[2], sums[3]);
    }
  }
}

// The classes of `count` (16 or 32) entries from `step` added: each is the
// low byte of its entry, at most 63, so four entries' classes fit one byte,
// and one sum of absolute differences adds the bytes of each 64-bit lane.
template <int count>
inline int listed_classes(const uint32_t* step, __m256i class_bits) {
  __m256i bytes = _mm256_and_si256(_mm256_load_si256((const __m256i*)step), class_bits);
  for (int q = 8; q < count; q += 8)
    bytes = _mm256_add_epi8(bytes, _mm256_and_si256(_mm256_load_si256((const __m256i*)(step + q)), class_bits));
  const __m256i sum = _mm256_sad_epu8(bytes, _mm256_setzero_si256());
  const __m128i half = _mm_add_epi64(_mm256_castsi256_si128(sum), _mm256_extracti128_si256(sum, 1));
  return _mm_cvtsi128_si32(_mm_add_epi64(half, _mm_unpackhi_epi64(half, half)));
}

// Adds the pair sums of `count` entries from `step` in 16 bits: rows 0..15
// to s0, rows 16..31 to s1.
template <int count>
inline void add_listed_pairs(const uint32_t* step, uint32_t not_offset, __m256i& s0, __m256i& s1) {
#pragma GCC unroll 32
  for (int j = 0; j < count; ++j) {
    const __m256i x = pair_values(step + j);
    const __m256i* w = listed_pair_weights(step + j, not_offset);
    s0 = _mm256_add_epi16(_mm256_maddubs_epi16(x, _mm256_load_si256(w)), s0);
    s1 = _mm256_add_epi16(_mm256_maddubs_epi16(x, _mm256_load_si256(w + 1)), s1);
    // Both sums here every four pairs: left to itself, g++ 12 forms all
    // the step's products first and keeps some of them on the stack, and
    // held here at every pair it copies a sum between registers each time.
    if (j % 4 == 3) __asm__("" : "+x"(s0), "+x"(s1));
  }
}

}  // namespace

// Two steps are added in 16 bits at once where their classes together
// allow, which in the bench's positions is almost always (a step's classes
// add up to about 17, two steps' to at most about 45): one widening per 32
// pairs.
int nn_evaluate_avx2(const nn_accumulator* acc, int side) {
  alignas(32) uint32_t entries[pair_list_room];
  const int n = nonzero_pairs_avx2(acc, side, entries);
  const __m256i class_bits = _mm256_set1_epi32(pair_class_bits);
  const __m256i even_ones = _mm256_set1_epi32(1);
  const uint32_t not_offset = ~pair_offset_bits;
  __m256i even0 = _mm256_setzero_si256(), odd0 = even0, even1 = even0, odd1 = even0;
  for (int i = 0; i < n;) {
    const uint32_t* step = entries + i;
    __m256i s0 = _mm256_setzero_si256(), s1 = s0;
    if (i + 2 * pairs_per_step <= n && listed_classes<2 * pairs_per_step>(step, class_bits) <= pair_class_limit) {
      add_listed_pairs<2 * pairs_per_step>(step, not_offset, s0, s1);
      i += 2 * pairs_per_step;
    } else if (listed_classes<pairs_per_step>(step, class_bits) <= pair_class_limit) {
      add_listed_pairs<pairs_per_step>(step, not_offset, s0, s1);
      i += pairs_per_step;
    } else {
      alignas(32) __m256i sums[4] = {even0, odd0, even1, odd1};
      add_step_by_parts(step, sums);
      even0 = sums[0], odd0 = sums[1], even1 = sums[2], odd1 = sums[3];
      i += pairs_per_step;
      continue;
    }
    widen_rows_avx2(s0, even_ones, even0, odd0);
    widen_rows_avx2(s1, even_ones, even1, odd1);
  }
  // Rows 0, 2, 4, 6, 1, 3, 5, 7 in the first 128-bit lane, 8..15 so in the
  // second, and 16..31 the same (nn_packed_row), saturated to 16 bits as
  // output_from_packed_rows_sse41 takes them.
  const __m256i p0 = _mm256_packs_epi32(even0, odd0), p1 = _mm256_packs_epi32(even1, odd1);
  const __m256i zero = _mm256_setzero_si256();
  const __m256i top = _mm256_set1_epi16(127);
  const __m256i s0 = _mm256_adds_epi16(p0, _mm256_load_si256((const __m256i*)b1_by_packed_row));
  const __m256i s1 = _mm256_adds_epi16(p1, _mm256_load_si256((const __m256i*)(b1_by_packed_row + 16)));
  const __m256i h0 = _mm256_min_epi16(_mm256_srai_epi16(_mm256_max_epi16(s0, zero), 6), top);
  const __m256i h1 = _mm256_min_epi16(_mm256_srai_epi16(_mm256_max_epi16(s1, zero), 6), top);
  const __m256i o = _mm256_add_epi32(_mm256_madd_epi16(h0, _mm256_load_si256((const __m256i*)w2_by_packed_row)),
                                     _mm256_madd_epi16(h1, _mm256_load_si256((const __m256i*)(w2_by_packed_row + 16))));
  __m128i q = _mm_add_epi32(_mm256_castsi256_si128(o), _mm256_extracti128_si256(o, 1));
  q = _mm_add_epi32(q, _mm_unpackhi_epi64(q, q));
  q = _mm_add_epi32(q, _mm_shuffle_epi32(q, 1));
  return score_from_output(64 * network_image.B2 + _mm_cvtsi128_si32(q));
}

namespace {

__attribute__((target("avxvnni"))) inline void add_group_vnni(__m256i* t, __m256i xg, const int8_t* weights) {
  const __m256i* w = (const __m256i*)weights;
  for (int q = 0; q < 4; ++q) t[q] = _mm256_dpbusd_avx_epi32(t[q], xg, _mm256_load_si256(w + q));
}

}  // namespace

// By the fixed groups of four inputs with the AVX-VNNI dot product: the
// inputs clipped and the non-zero groups listed in one pass, and for each
// group the group repeated in every 32-bit lane times its 128 bytes of
// weights (four per row); one vpdpbusd adds four unsigned-by-signed byte
// products into each 32-bit lane without saturating.
__attribute__((target("avxvnni"))) int nn_evaluate_avx_vnni(const nn_accumulator* acc, int side) {
  alignas(32) int32_t values[group_list_room];
  alignas(32) int32_t groups[group_list_room];
  const int n = nonzero_groups_avx2(acc, side, values, groups);
  __m256i a[4], b[4];
  for (int q = 0; q < 4; ++q) a[q] = b[q] = _mm256_setzero_si256();
  int i = 0;
  const int8_t* weights = &w1_by_group[0][0];
  for (; i + 1 < n; i += 2) {
    add_group_vnni(a, _mm256_set1_epi32(values[i]), weights + groups[i]);
    add_group_vnni(b, _mm256_set1_epi32(values[i + 1]), weights + groups[i + 1]);
  }
  if (i < n) add_group_vnni(a, _mm256_set1_epi32(values[i]), weights + groups[i]);
  for (int q = 0; q < 4; ++q) a[q] = _mm256_add_epi32(a[q], b[q]);
  int sums[nn_layer2];
  return output_layer(finish_sums_avx2(a, sums));
}

// The same at 512 bits with AVX-512 VNNI, by pairs of inputs rather than
// by their fixed groups of four: about 450 of the 2,048 inputs are non-zero
// in a middlegame, in about 330 of the 512 groups, so most groups hold one
// non-zero input and three products of 0; the non-zero 16-bit pairs are
// about 390, and any two of them make a group of four. Each 64 inputs are
// clipped into one register, and its non-zero pairs, the two values in the
// low 16 bits of a 32-bit lane and the pair number in the high 16, are
// compressed onto one list (as 32-bit lanes: compressing 8- or 16-bit lanes
// is several times slower on the processors that have it). Then every two
// pairs of the list are one step: their 4 values in each 32-bit lane, their
// two weight columns (32 rows of two bytes) interleaved row by row by a
// two-table 16-bit permutation for each 16 rows, and two dot products. The
// same integer sums in about two thirds of the dot products.
namespace {

// The 16-bit permutation that takes the columns of two pairs (first table,
// second table) to rows first + 0..15, each row's two weights of the first
// pair, then the two of the second.
struct pair_interleave {
  alignas(64) uint16_t at[2][32];
};
constexpr pair_interleave make_pair_interleave() {
  pair_interleave t{};
  for (int h = 0; h < 2; ++h)
    for (int r = 0; r < 16; ++r)
      t.at[h][2 * r] = (uint16_t)(16 * h + r), t.at[h][2 * r + 1] = (uint16_t)(32 + 16 * h + r);
  return t;
}
constexpr pair_interleave pair_rows = make_pair_interleave();

}  // namespace

__attribute__((target("avx512f,avx512bw,avx512vnni"))) int nn_evaluate_avx512_vnni(const nn_accumulator* acc,
                                                                                   int side) {
  // Room for every pair and the 16 that the last compressed store may write
  // beyond them; each entry is the pair's two values in its low 16 bits and
  // its number in its high 16.
  alignas(64) uint32_t pairs[nn_hidden + 32];
  // The values of pairs 2q and 2q + 1 as the 4 bytes of step q, and each
  // pair's column as its byte offset into the by-pair weights.
  alignas(64) uint32_t steps[nn_hidden / 2 + 16];
  alignas(64) uint32_t columns[nn_hidden + 32];
  const __m512i zero = _mm512_setzero_si512();
  // Within 128-bit lane l of packs(a, b) over 64 bytes, 16-bit lanes 0..3
  // hold pairs 4l + 0..3 of the 64 inputs (from a) and lanes 4..7 pairs
  // 16 + 4l + 0..3 (from b); unpacking the low and the high four with zeros
  // gives pairs 0..15 and 16..31, in order, as 32-bit lanes.
  const __m512i low_numbers = _mm512_mullo_epi32(
      _mm512_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15), _mm512_set1_epi32(1 << 16));
  const __m512i high_numbers = _mm512_add_epi32(low_numbers, _mm512_set1_epi32(16 << 16));
  int n = 0;
  for (int half = 0; half < 2; ++half) {
    const unaligned_lane* in = half_of(acc, half == 0 ? side : 1 - side);
    for (int k = 0; k < nn_hidden; k += 64) {
      const __m512i a = _mm512_loadu_si512(in + k);
      const __m512i b = _mm512_loadu_si512(in + k + 32);
      const __m512i x = _mm512_max_epi8(_mm512_packs_epi16(a, b), zero);
      const __m512i low = _mm512_unpacklo_epi16(x, zero), high = _mm512_unpackhi_epi16(x, zero);
      const __mmask16 low_nonzero = _mm512_test_epi32_mask(low, low);
      const __mmask16 high_nonzero = _mm512_test_epi32_mask(high, high);
      const __m512i base = _mm512_set1_epi32((half * nn_hidden + k) / 2 << 16);
      _mm512_storeu_si512(pairs + n, _mm512_maskz_compress_epi32(
                                         low_nonzero, _mm512_or_si512(low, _mm512_add_epi32(low_numbers, base))));
      // The masks are counted as the 32-bit values they convert to: given a
      // 16-bit mask itself, g++ 12 (in the ThreadSanitizer build) counted a
      // 32-bit load of its 16-bit stack copy, stale bytes included.
      n += __builtin_popcount(_cvtmask16_u32(low_nonzero));
      _mm512_storeu_si512(pairs + n, _mm512_maskz_compress_epi32(
                                         high_nonzero, _mm512_or_si512(high, _mm512_add_epi32(high_numbers, base))));
      n += __builtin_popcount(_cvtmask16_u32(high_nonzero));
    }
  }
  // An odd last pair is matched with pair 0 at value 0 (its products vanish).
  pairs[n] = 0;
  const __m512i offset_bits = _mm512_set1_epi32(-64);
  for (int j = 0; j < n; j += 16) {
    const __m512i e = _mm512_load_si512(pairs + j);
    _mm256_store_si256((__m256i*)(steps + j / 2), _mm512_maskz_cvtepi32_epi16(0xFFFF, e));
    _mm512_store_si512(columns + j, _mm512_and_si512(_mm512_maskz_srli_epi32(0xFFFF, e, 10), offset_bits));
  }
  const char* weights = reinterpret_cast<const char*>(w1_by_pair);
  const __m512i first = _mm512_load_si512(pair_rows.at[0]);
  const __m512i second = _mm512_load_si512(pair_rows.at[1]);
  // Four steps at a time into four pairs of sums, so that eight chains of
  // dependent additions run at once; the rest one step at a time.
  __m512i sum[8];
  for (int j = 0; j < 8; ++j) sum[j] = zero;
  int i = 0;
  for (; i + 6 < n; i += 8) {
#pragma GCC unroll 4
    for (int j = 0; j < 4; ++j) {
      const __m512i x = _mm512_set1_epi32(steps[i / 2 + j]);
      const __m512i p = _mm512_load_si512(weights + columns[i + 2 * j]);
      const __m512i q = _mm512_load_si512(weights + columns[i + 2 * j + 1]);
      sum[2 * j] = _mm512_dpbusd_epi32(sum[2 * j], x, _mm512_permutex2var_epi16(p, first, q));
      sum[2 * j + 1] = _mm512_dpbusd_epi32(sum[2 * j + 1], x, _mm512_permutex2var_epi16(p, second, q));
    }
  }
  for (; i < n; i += 2) {
    const __m512i x = _mm512_set1_epi32(steps[i / 2]);
    const __m512i p = _mm512_load_si512(weights + columns[i]);
    const __m512i q = _mm512_load_si512(weights + columns[i + 1]);
    sum[0] = _mm512_dpbusd_epi32(sum[0], x, _mm512_permutex2var_epi16(p, first, q));
    sum[1] = _mm512_dpbusd_epi32(sum[1], x, _mm512_permutex2var_epi16(p, second, q));
  }
  // Rows 0..15 in the even sums, 16..31 in the odd ones.
  alignas(64) int sums[nn_layer2];
  _mm512_store_si512(sums, _mm512_add_epi32(_mm512_add_epi32(sum[0], sum[2]), _mm512_add_epi32(sum[4], sum[6])));
  _mm512_store_si512(sums + 16, _mm512_add_epi32(_mm512_add_epi32(sum[1], sum[3]), _mm512_add_epi32(sum[5], sum[7])));
  add_row_biases(sums);
  return output_layer(sums);
}

int x86_dot_product = -1;

int nn_evaluate_avx2_best(const nn_accumulator* acc, int side) {
  if (x86_dot_product < 0) x86_dot_product = cpu_has_avx512_vnni() ? 2 : cpu_has_avx_vnni();
  if (x86_dot_product == 2) return nn_evaluate_avx512_vnni(acc, side);
  return x86_dot_product ? nn_evaluate_avx_vnni(acc, side) : nn_evaluate_avx2(acc, side);
}
#endif

// Host programs reach this through the exported interface: a side other
// than 0 or 1 would select memory outside the caller's buffer, so it (like a
// missing buffer) scores 0.
extern "C" int nn_evaluate(const nn_accumulator* acc, int side) {
  if (acc == nullptr || (side != 0 && side != 1)) return 0;
  return nn_forward_pass(acc, side);
}
