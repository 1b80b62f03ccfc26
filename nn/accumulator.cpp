// The stack of first-layer accumulators: one entry per position from the
// last set-up up the current line, each derived from the one below it.
#include "nn/accumulator.h"

#include <cstdlib>
#include <cstring>

#if defined(__SSE4_1__)
#include <immintrin.h>
#endif

#include "platform/cpu.h"
#include "platform/memory.h"
#include "runtime/output.h"

nn_accumulator* accumulator_stack = nullptr;
nn_accumulator* current_accumulator = nullptr;
int accumulator_pushes_past_top = 0;
accumulator_entry_state accumulator_state[accumulator_stack_size];

namespace {

constexpr size_t accumulator_stack_bytes = sizeof(nn_accumulator) * accumulator_stack_size;

inline nn_accumulator* top_entry() { return accumulator_stack + accumulator_stack_size - 1; }

// The row loops below work on one half (1,024 lanes) and write every lane of
// the destination in a single pass. The sums are formed in int and cut back
// to 16 bits, which wraps modulo 2^16 like the lane arithmetic of the vector
// units; GCC turns each loop into plain 16-bit vector adds and subtracts.
// The loops that bring an entry up to date from the one below do both halves
// in one pass, four vector steps of each at a time: the loads bound them,
// two independent streams keep more of them in flight than one half after
// the other, and the loop's own count and branch come once per 128 lanes.
typedef int16_t entry_half[nn_hidden];

// dst = src - from + to for both halves: a quiet move.
void entry_move(entry_half* __restrict dst, const entry_half* __restrict src, const int16_t* __restrict from0,
                const int16_t* __restrict to0, const int16_t* __restrict from1, const int16_t* __restrict to1) {
#pragma GCC unroll 4
  for (int i = 0; i < nn_hidden; ++i) {
    dst[0][i] = (int16_t)(src[0][i] - from0[i] + to0[i]);
    dst[1][i] = (int16_t)(src[1][i] - from1[i] + to1[i]);
  }
}

// dst = src - captured - from + to for both halves: a capture on the
// to-square.
void entry_capture(entry_half* __restrict dst, const entry_half* __restrict src, const int16_t* __restrict captured0,
                   const int16_t* __restrict from0, const int16_t* __restrict to0, const int16_t* __restrict captured1,
                   const int16_t* __restrict from1, const int16_t* __restrict to1) {
#pragma GCC unroll 4
  for (int i = 0; i < nn_hidden; ++i) {
    dst[0][i] = (int16_t)(src[0][i] - captured0[i] - from0[i] + to0[i]);
    dst[1][i] = (int16_t)(src[1][i] - captured1[i] - from1[i] + to1[i]);
  }
}

// dst = src - s0 - s1 + a0 + a1, one half at a time (castling, en passant,
// promotions: rare).
void half_change(int16_t* __restrict dst, const int16_t* __restrict src, const int16_t* __restrict s0,
                 const int16_t* __restrict s1, const int16_t* __restrict a0, const int16_t* __restrict a1) {
  for (int i = 0; i < nn_hidden; ++i) dst[i] = (int16_t)(src[i] - s0[i] - s1[i] + a0[i] + a1[i]);
}

alignas(64) const int16_t zero_row[nn_hidden] = {};

// dst = base + a + b.
void half_set_sum2(int16_t* __restrict dst, const int16_t* __restrict base, const int16_t* __restrict a,
                   const int16_t* __restrict b) {
  for (int i = 0; i < nn_hidden; ++i) dst[i] = (int16_t)(base[i] + a[i] + b[i]);
}

// dst = base + a.
void half_set_sum1(int16_t* __restrict dst, const int16_t* __restrict base, const int16_t* __restrict a) {
  for (int i = 0; i < nn_hidden; ++i) dst[i] = (int16_t)(base[i] + a[i]);
}

// dst += a + b.
void half_add2(int16_t* __restrict dst, const int16_t* __restrict a, const int16_t* __restrict b) {
  for (int i = 0; i < nn_hidden; ++i) dst[i] = (int16_t)(dst[i] + a[i] + b[i]);
}

// dst += a.
void half_add1(int16_t* __restrict dst, const int16_t* __restrict a) {
  for (int i = 0; i < nn_hidden; ++i) dst[i] = (int16_t)(dst[i] + a[i]);
}

inline const int16_t* w0_row(int row) { return network_image.W0[row]; }

// Builds one half from B0 and the given rows, two rows per pass.
void build_half(int16_t* dst, const int* rows, int count) {
  const int16_t* bias = network_image.B0;
  int k = 0;
  if (count >= 2) {
    half_set_sum2(dst, bias, w0_row(rows[0]), w0_row(rows[1]));
    k = 2;
  } else if (count == 1) {
    half_set_sum1(dst, bias, w0_row(rows[0]));
    k = 1;
  } else {
    memcpy(dst, bias, sizeof(network_image.B0));
  }
  for (; k + 1 < count; k += 2) half_add2(dst, w0_row(rows[k]), w0_row(rows[k + 1]));
  if (k < count) half_add1(dst, w0_row(rows[k]));
}

#if defined(__AVX2__)
// The quiet move, capture and change loops with 512-bit lanes, one half at
// a time, for processors with AVX-512 BW (twice the lanes per instruction of
// the loops above, which GCC makes 256 bits wide in the AVX2 build). The same 16-bit wrapping sums; the rows and
// entries are 64-byte aligned.
#define VELMORA_WIDE __attribute__((target("avx512f,avx512bw")))
VELMORA_WIDE void half_move_512(int16_t* dst, const int16_t* src, const int16_t* from, const int16_t* to) {
  for (int i = 0; i < nn_hidden; i += 32) {
    const __m512i v = _mm512_sub_epi16(_mm512_load_si512(src + i), _mm512_load_si512(from + i));
    _mm512_store_si512(dst + i, _mm512_add_epi16(v, _mm512_load_si512(to + i)));
  }
}

VELMORA_WIDE void half_capture_512(int16_t* dst, const int16_t* src, const int16_t* captured, const int16_t* from,
                                   const int16_t* to) {
  for (int i = 0; i < nn_hidden; i += 32) {
    __m512i v = _mm512_sub_epi16(_mm512_load_si512(src + i), _mm512_load_si512(captured + i));
    v = _mm512_sub_epi16(v, _mm512_load_si512(from + i));
    _mm512_store_si512(dst + i, _mm512_add_epi16(v, _mm512_load_si512(to + i)));
  }
}

VELMORA_WIDE void half_change_512(int16_t* dst, const int16_t* src, const int16_t* s0, const int16_t* s1,
                                  const int16_t* a0, const int16_t* a1) {
  for (int i = 0; i < nn_hidden; i += 32) {
    __m512i v = _mm512_sub_epi16(_mm512_load_si512(src + i), _mm512_load_si512(s0 + i));
    v = _mm512_sub_epi16(v, _mm512_load_si512(s1 + i));
    v = _mm512_add_epi16(v, _mm512_load_si512(a0 + i));
    _mm512_store_si512(dst + i, _mm512_add_epi16(v, _mm512_load_si512(a1 + i)));
  }
}

// Both halves of an entry, one after the other.
VELMORA_WIDE void entry_move_512(entry_half* dst, const entry_half* src, const int16_t* from0, const int16_t* to0,
                                 const int16_t* from1, const int16_t* to1) {
  half_move_512(dst[0], src[0], from0, to0);
  half_move_512(dst[1], src[1], from1, to1);
}

VELMORA_WIDE void entry_capture_512(entry_half* dst, const entry_half* src, const int16_t* captured0,
                                    const int16_t* from0, const int16_t* to0, const int16_t* captured1,
                                    const int16_t* from1, const int16_t* to1) {
  half_capture_512(dst[0], src[0], captured0, from0, to0);
  half_capture_512(dst[1], src[1], captured1, from1, to1);
}
#undef VELMORA_WIDE
#endif

#if defined(__SSE4_1__)
// The quiet move and capture loops over the byte copy of the rows
// (w0_narrow, each weight plus 128): the same sums from half the bytes of
// rows. The two rows' bytes of a chunk are interleaved (the low bytes of
// each 128-bit lane, then the high ones), and one multiply-add of each
// interleave by the signed byte pairs (1, -1) gives the difference of the
// two rows' weights in the chunk's 16-bit lanes, in order (see network.h);
// the interleaves and the multiplies go to different units of the core. A
// capture's third row is interleaved with bytes of 128 (a weight of 0).
#if defined(__AVX2__)
typedef __m256i lane_vector;
inline lane_vector load_lanes(const void* p) { return _mm256_load_si256((const __m256i*)p); }
inline void store_lanes(void* p, lane_vector v) { _mm256_store_si256((__m256i*)p, v); }
inline lane_vector add_lanes(lane_vector a, lane_vector b) { return _mm256_add_epi16(a, b); }
inline lane_vector low_bytes(lane_vector a, lane_vector b) { return _mm256_unpacklo_epi8(a, b); }
inline lane_vector high_bytes(lane_vector a, lane_vector b) { return _mm256_unpackhi_epi8(a, b); }
inline lane_vector byte_differences(lane_vector pairs) {
  return _mm256_maddubs_epi16(pairs, _mm256_set1_epi16((int16_t)0xFF01));
}
inline lane_vector zero_weights() { return _mm256_set1_epi8((char)0x80); }
#else
typedef __m128i lane_vector;
inline lane_vector load_lanes(const void* p) { return _mm_load_si128((const __m128i*)p); }
inline void store_lanes(void* p, lane_vector v) { _mm_store_si128((__m128i*)p, v); }
inline lane_vector add_lanes(lane_vector a, lane_vector b) { return _mm_add_epi16(a, b); }
inline lane_vector low_bytes(lane_vector a, lane_vector b) { return _mm_unpacklo_epi8(a, b); }
inline lane_vector high_bytes(lane_vector a, lane_vector b) { return _mm_unpackhi_epi8(a, b); }
inline lane_vector byte_differences(lane_vector pairs) {
  return _mm_maddubs_epi16(pairs, _mm_set1_epi16((int16_t)0xFF01));
}
inline lane_vector zero_weights() { return _mm_set1_epi8((char)0x80); }
#endif
constexpr int narrow_half = nn_narrow_chunk / 2;

inline const uint8_t* w0_narrow_row(int row) { return w0_narrow[row]; }

// dst = src - from + to over one chunk of a half.
inline void chunk_move(int16_t* dst, const int16_t* src, const uint8_t* from, const uint8_t* to) {
  const lane_vector f = load_lanes(from), t = load_lanes(to);
  store_lanes(dst, add_lanes(load_lanes(src), byte_differences(low_bytes(t, f))));
  store_lanes(dst + narrow_half, add_lanes(load_lanes(src + narrow_half), byte_differences(high_bytes(t, f))));
}

// dst = src - captured - from + to over one chunk of a half.
inline void chunk_capture(int16_t* dst, const int16_t* src, const uint8_t* captured, const uint8_t* from,
                          const uint8_t* to) {
  const lane_vector c = load_lanes(captured), f = load_lanes(from), t = load_lanes(to), z = zero_weights();
  const lane_vector low = add_lanes(byte_differences(low_bytes(t, f)), byte_differences(low_bytes(z, c)));
  store_lanes(dst, add_lanes(load_lanes(src), low));
  const lane_vector high = add_lanes(byte_differences(high_bytes(t, f)), byte_differences(high_bytes(z, c)));
  store_lanes(dst + narrow_half, add_lanes(load_lanes(src + narrow_half), high));
}

// Both halves in one pass, as the loops above.
void entry_move_narrow(entry_half* dst, const entry_half* src, const uint8_t* from0, const uint8_t* to0,
                       const uint8_t* from1, const uint8_t* to1) {
#pragma GCC unroll 2
  for (int i = 0; i < nn_hidden; i += nn_narrow_chunk) {
    chunk_move(dst[0] + i, src[0] + i, from0 + i, to0 + i);
    chunk_move(dst[1] + i, src[1] + i, from1 + i, to1 + i);
  }
}

void entry_capture_narrow(entry_half* dst, const entry_half* src, const uint8_t* captured0, const uint8_t* from0,
                          const uint8_t* to0, const uint8_t* captured1, const uint8_t* from1, const uint8_t* to1) {
#pragma GCC unroll 2
  for (int i = 0; i < nn_hidden; i += nn_narrow_chunk) {
    chunk_capture(dst[0] + i, src[0] + i, captured0 + i, from0 + i, to0 + i);
    chunk_capture(dst[1] + i, src[1] + i, captured1 + i, from1 + i, to1 + i);
  }
}
#endif

template <typename row_t>
using entry_move_fn = void(entry_half*, const entry_half*, const row_t*, const row_t*, const row_t*, const row_t*);
template <typename row_t>
using entry_capture_fn = void(entry_half*, const entry_half*, const row_t*, const row_t*, const row_t*, const row_t*,
                              const row_t*, const row_t*);
typedef void half_change_fn(int16_t*, const int16_t*, const int16_t*, const int16_t*, const int16_t*, const int16_t*);

// Computes entry `index` from the entry below it and the change it records,
// with the given loops: a quiet move and a capture with the rows `row`
// gives, the rare changes with the rows of W0.
template <typename row_t, const row_t* (*row)(int), entry_move_fn<row_t> move, entry_capture_fn<row_t> capture,
          half_change_fn change>
void apply_recorded_change(int index) {
  accumulator_entry_state& st = accumulator_state[index];
  nn_accumulator* acc = accumulator_stack + index;
  const nn_accumulator* previous = acc - 1;
  const int(*r)[2] = st.removed;
  const int(*a)[2] = st.added;
  if (st.removed_count == 1 && st.added_count == 1) {
    move(acc->v, previous->v, row(r[0][0]), row(a[0][0]), row(r[1][0]), row(a[1][0]));
  } else if (st.removed_count == 2 && st.added_count == 1) {
    capture(acc->v, previous->v, row(r[0][1]), row(r[0][0]), row(a[0][0]), row(r[1][1]), row(r[1][0]), row(a[1][0]));
  } else {
    for (int view = 0; view < 2; ++view)
      change(acc->v[view], previous->v[view], st.removed_count > 0 ? w0_row(r[view][0]) : zero_row,
             st.removed_count > 1 ? w0_row(r[view][1]) : zero_row, st.added_count > 0 ? w0_row(a[view][0]) : zero_row,
             st.added_count > 1 ? w0_row(a[view][1]) : zero_row);
  }
  st.computed = 1;
}

// Records the rows of the pieces a move removes and adds on the current
// entry. The caller has checked the counts (at most two each).
void record_change(const piece_on_square* removed, int removed_count, const piece_on_square* added, int added_count) {
  accumulator_entry_state& st = accumulator_state[accumulator_entry_index(current_accumulator)];
  st.removed_count = removed_count;
  st.added_count = added_count;
  for (int k = 0; k < removed_count; ++k) {
    st.removed[0][k] = feature_row_white_view(removed[k].type, removed[k].colour, removed[k].square);
    st.removed[1][k] = feature_row_black_view(removed[k].type, removed[k].colour, removed[k].square);
  }
  for (int k = 0; k < added_count; ++k) {
    st.added[0][k] = feature_row_white_view(added[k].type, added[k].colour, added[k].square);
    st.added[1][k] = feature_row_black_view(added[k].type, added[k].colour, added[k].square);
  }
  st.computed = 0;
}

}  // namespace

int accumulator_wide_lanes = -1;

void compute_accumulator_entry(nn_accumulator* entry) {
  if (entry == nullptr) return;
  int index = accumulator_entry_index(entry);
  int first = index;
  while (first > 0 && !accumulator_state[first].computed) --first;
#if defined(__AVX2__)
  if (accumulator_wide_lanes < 0) accumulator_wide_lanes = cpu_has_avx512_vnni();
  if (accumulator_wide_lanes) {
    for (int i = first + 1; i <= index; ++i)
      apply_recorded_change<int16_t, w0_row, entry_move_512, entry_capture_512, half_change_512>(i);
    return;
  }
#endif
#if defined(__SSE4_1__)
  if (w0_narrow_exact) {
    for (int i = first + 1; i <= index; ++i)
      apply_recorded_change<uint8_t, w0_narrow_row, entry_move_narrow, entry_capture_narrow, half_change>(i);
    return;
  }
#endif
  for (int i = first + 1; i <= index; ++i)
    apply_recorded_change<int16_t, w0_row, entry_move, entry_capture, half_change>(i);
}

int note_accumulator_pieces(const piece_on_square* removed, int removed_count, const piece_on_square* added,
                            int added_count) {
  if (current_accumulator == nullptr) return 1;
  if (current_accumulator == accumulator_stack || current_accumulator == top_entry() || removed_count > 2 ||
      added_count > 2)
    return 0;
  record_change(removed, removed_count, added, added_count);
  return 1;
}

void move_accumulator_entries_down(int first, int count) {
  if (accumulator_stack == nullptr || count <= 0) return;
  compute_accumulator_entry(accumulator_stack + first);
  std::memmove(static_cast<void*>(&accumulator_stack[0]), &accumulator_stack[first], sizeof(nn_accumulator) * count);
  std::memmove(&accumulator_state[0], &accumulator_state[first], sizeof(accumulator_entry_state) * count);
  accumulator_state[0].computed = 1;
  current_accumulator = accumulator_stack + count - 1;
}

void allocate_accumulator_stack() {
  // A second call (the first UCI preparation after an early "Use NNUE")
  // reuses the block it finds instead of leaking it.
  if (accumulator_stack == nullptr) {
    accumulator_stack =
        static_cast<nn_accumulator*>(allocate_aligned(alignof(nn_accumulator), accumulator_stack_bytes));
    if (accumulator_stack == nullptr) {
      print_message("Out of memory allocating the accumulator stack.\n");
      exit(1);
    }
  }
  memset(static_cast<void*>(accumulator_stack), 0, accumulator_stack_bytes);
  for (accumulator_entry_state& st : accumulator_state) st = {1, 0, 0, {}, {}};
  current_accumulator = accumulator_stack;
  accumulator_pushes_past_top = 0;
}

void free_accumulator_stack() {
  free_aligned(accumulator_stack);
  accumulator_stack = nullptr;
  current_accumulator = nullptr;
  accumulator_pushes_past_top = 0;
}

void reset_accumulator_stack() {
  current_accumulator = accumulator_stack;
  accumulator_state[0].computed = 1;
  accumulator_pushes_past_top = 0;
}

void build_accumulator(const piece_on_square* pieces, int count) {
  if (current_accumulator == nullptr) return;
  if (count > accumulator_max_pieces) count = accumulator_max_pieces;
  int rows_white_view[accumulator_max_pieces];
  int rows_black_view[accumulator_max_pieces];
  int rows = 0;
  for (int k = 0; k < count; ++k) {
    const piece_on_square& p = pieces[k];
    if (p.square < 0 || p.square >= 64 || p.type < 0 || p.type > 5) continue;
    rows_white_view[rows] = feature_row_white_view(p.type, p.colour, p.square);
    rows_black_view[rows] = feature_row_black_view(p.type, p.colour, p.square);
    ++rows;
  }
  build_half(current_accumulator->v[0], rows_white_view, rows);
  build_half(current_accumulator->v[1], rows_black_view, rows);
  accumulator_state[accumulator_entry_index(current_accumulator)].computed = 1;
}

// Derives the current entry from the one below in one pass per half. The
// base entry has nothing below it and the top entry may stand for a line
// longer than the stack, so those two are left for the caller to rebuild.
int derive_accumulator_move(const piece_on_square* moved, const piece_on_square* target) {
  if (!note_accumulator_move(moved, target)) return 0;
  if (current_accumulator != nullptr) compute_accumulator_entry(current_accumulator);
  return 1;
}

int derive_accumulator_pieces(const piece_on_square* removed, int removed_count, const piece_on_square* added,
                              int added_count) {
  if (!note_accumulator_pieces(removed, removed_count, added, added_count)) return 0;
  if (current_accumulator != nullptr) compute_accumulator_entry(current_accumulator);
  return 1;
}
