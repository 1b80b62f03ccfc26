// Move-list handling shared by the root, node and quiescence searches:
// lazy best-first selection, the table-move boost, the principal-variation
// walk (and the MultiPV searches' boost of both) and the history update of a quiet move that raised alpha.
#pragma once
#include <cstddef>
#include <cstdint>

#if defined(__AVX2__)
#include <immintrin.h>
#elif defined(__SSE4_1__)
#include <smmintrin.h>
#endif

#include "board/movegen.h"
#include "search/control.h"
#include "search/driver.h"
#include "search/ordering.h"

static_assert(sizeof(scored_move) == 8 && offsetof(scored_move, score) == 4, "scores in the odd 32-bit lanes");

// The index of the first entry of [i, last) with the highest score.
inline int best_scored_entry(int i, int last) {
#if defined(__AVX2__)
  // Four entries a load, the scores in the odd 32-bit lanes: the highest
  // score first, then the first entry that has it. Each pass ends with a
  // load of the last four entries, which may overlap entries it has seen:
  // none is read one at a time.
  if (last - i >= 8) {
    // Eight entries a step into two maxima.
    __m256i top = _mm256_set1_epi32(INT32_MIN), top2 = top;
    int k = i;
    for (; k + 8 <= last; k += 8) {
      top = _mm256_max_epi32(top, _mm256_loadu_si256((const __m256i*)&move_stack[k]));
      top2 = _mm256_max_epi32(top2, _mm256_loadu_si256((const __m256i*)&move_stack[k + 4]));
    }
    if (k + 4 <= last) top = _mm256_max_epi32(top, _mm256_loadu_si256((const __m256i*)&move_stack[k]));
    top2 = _mm256_max_epi32(top2, _mm256_loadu_si256((const __m256i*)&move_stack[last - 4]));
    // The maximum across the two halves, then across the two 64-bit pairs
    // of a half: lane 1 ends with the highest score (score lanes meet only
    // score lanes).
    top = _mm256_max_epi32(top, top2);
    top = _mm256_max_epi32(top, _mm256_permute2x128_si256(top, top, 1));
    top = _mm256_max_epi32(top, _mm256_shuffle_epi32(top, _MM_SHUFFLE(1, 0, 3, 2)));
    const __m256i wanted = _mm256_set1_epi32(_mm_extract_epi32(_mm256_castsi256_si128(top), 1));
    for (int j = i; j + 4 <= last; j += 4) {
      const __m256i v = _mm256_loadu_si256((const __m256i*)&move_stack[j]);
      const int hits = _mm256_movemask_ps(_mm256_castsi256_ps(_mm256_cmpeq_epi32(v, wanted))) & 0xAA;
      if (hits) return j + __builtin_ctz(hits) / 2;
    }
    const __m256i v = _mm256_loadu_si256((const __m256i*)&move_stack[last - 4]);
    return last - 4 + __builtin_ctz(_mm256_movemask_ps(_mm256_castsi256_ps(_mm256_cmpeq_epi32(v, wanted))) & 0xAA) / 2;
  }
#elif defined(__SSE4_1__)
  // The same with two entries a load; the last entry, when the pairs do
  // not hold the highest score, does.
  if (last - i >= 8) {
    __m128i top = _mm_set1_epi32(INT32_MIN), top2 = top;
    int k = i;
    for (; k + 4 <= last; k += 4) {
      top = _mm_max_epi32(top, _mm_loadu_si128((const __m128i*)&move_stack[k]));
      top2 = _mm_max_epi32(top2, _mm_loadu_si128((const __m128i*)&move_stack[k + 2]));
    }
    if (k + 2 <= last) top = _mm_max_epi32(top, _mm_loadu_si128((const __m128i*)&move_stack[k]));
    top2 = _mm_max_epi32(top2, _mm_loadu_si128((const __m128i*)&move_stack[last - 2]));
    top = _mm_max_epi32(top, top2);
    top = _mm_max_epi32(top, _mm_shuffle_epi32(top, _MM_SHUFFLE(1, 0, 3, 2)));
    const __m128i wanted = _mm_set1_epi32(_mm_extract_epi32(top, 1));
    for (int j = i; j + 2 <= last; j += 2) {
      const __m128i v = _mm_loadu_si128((const __m128i*)&move_stack[j]);
      const int hits = _mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(v, wanted))) & 0xA;
      if (hits) return j + __builtin_ctz(hits) / 2;
    }
    return last - 1;
  }
#endif
  int best = i;
  for (int j = i + 1; j < last; ++j)
    if (move_stack[j].score > move_stack[best].score) best = j;
  return best;
}

// Brings the best-scored entry of [i, last) to position i (the first of
// equal scores wins).
inline void pick_move(int i, int last) {
  const int best = best_scored_entry(i, last);
  if (best != i) {
    const scored_move t = move_stack[i];
    move_stack[i] = move_stack[best];
    move_stack[best] = t;
  }
}

// After the late quiet entry i is pruned: the entries after it score no
// more than it, so each of them that is not a capture would be pruned too.
// With no capture among them they are only counted, and true tells the move
// loop to end.
inline bool count_rest_when_all_quiet(int i, int last) {
  for (int j = i + 1; j < last; ++j)
    if (move_flags(move_stack[j].move) & move_capture) return false;
  node_count += last - i - 1;
  return true;
}

// The first entry of [first, last) equal to the table move, or -1.
inline int table_move_index(int first, int last, packed_move tt_move) {
  if (tt_move)
    for (int i = first; i < last; ++i)
      if (move_stack[i].move == tt_move) return i;
  return -1;
}

// The table move's entry gets 20,000,000 more.
inline void boost_table_move(int first, int last, packed_move tt_move) {
  const int i = table_move_index(first, last, tt_move);
  if (i >= 0) move_stack[i].score += 20000000;
}

// boost_table_move, and the boosted entry, which no other score reaches,
// brought to the front as the first pick_move would bring it there. The
// first entry the move loop still has to pick: first + 1 when the table
// move is listed, else first.
inline int table_move_to_front(int first, int last, packed_move tt_move) {
  const int i = table_move_index(first, last, tt_move);
  if (i < 0) return first;
  move_stack[i].score += 20000000;
  const scored_move t = move_stack[first];
  move_stack[first] = move_stack[i];
  move_stack[i] = t;
  return first + 1;
}

// While the previous principal variation is followed, it stays followed
// only when its move at this ply is among the entries.
inline void follow_principal_variation(int first, int last) {
  if (!follow_pv) return;
  follow_pv = 0;
  const packed_move pv_move = pv_table[0][ply];
  for (int i = first; i < last; ++i)
    if (move_stack[i].move == pv_move) {
      follow_pv = 1;
      return;
    }
}

// The MultiPV searches' ordering boost: the table move gets 20,000,000
// more; while the previous principal variation is followed, its move at
// this ply gets 10,000,000 more and keeps it followed.
inline void boost_hash_and_pv_moves(packed_move tt_move) {
  const int first = ply_move_start[ply], last = ply_move_start[ply + 1];
  boost_table_move(first, last, tt_move);
  if (!follow_pv) return;
  follow_pv = 0;
  const packed_move pv_move = pv_table[0][ply];
  for (int i = first; i < last; ++i)
    if (move_stack[i].move == pv_move) {
      move_stack[i].score += 10000000;
      follow_pv = 1;
      return;
    }
}

// History with gravity toward 2,000,000 (the product in 64 bits).
inline void update_history(int from, int to, int d) {
  int& h = history_scores[from][to];
  h = h + d * d - (int)((int64_t)h * d * d / 2000000);
  if (h > max_history) max_history = h;
}
