// Material statistics from a sample of game positions: counting training
// records under their material configuration with the game result from
// white's view, turning the counts into the percentage and positions
// tables, and writing the compact data file the engine embeds (its format:
// decode_material_stats in eval/material.h).
#pragma once
#include <cstdint>
#include <cstdio>
#include <vector>

#include "eval/material.h"
#include "tools/datagen/training_record.h"

struct material_sample {
  std::vector<uint64_t> half_points;  // white's score in half points
  std::vector<uint64_t> positions;
  uint64_t counted = 0;  // records counted in a configuration
  uint64_t unknown = 0;  // records without a game result
  uint64_t outside = 0;  // records whose material is outside the tables
  uint64_t corrupt = 0;  // records that do not hold a position (bad codes, no kings)
  material_sample() : half_points(material_stats_size), positions(material_stats_size) {}
};

// Material index of a record (-1 outside the tables' limits or for a record
// that holds no position with one king per side).
inline int record_material_index(const training_record& r, int* corrupt) {
  int squares[32], codes[32];
  const int n = unpack_record_board(&r, squares, codes);
  int counts[2][6] = {};  // interface colours: 0 white, 1 black
  *corrupt = 0;
  for (int i = 0; i < n; ++i) {
    if (codes[i] < 0) {
      *corrupt = 1;
      return -1;
    }
    ++counts[codes[i] / 6][codes[i] % 6];
  }
  if (counts[0][5] != 1 || counts[1][5] != 1) {
    *corrupt = 1;
    return -1;
  }
  return material_stats_index_of(counts[0], counts[1]);
}

// Counts one record; the result is stored from the side to move's view.
inline void count_record(material_sample* s, const training_record& r) {
  if (r.result > result_win) {
    ++s->unknown;
    return;
  }
  int corrupt = 0;
  const int i = record_material_index(r, &corrupt);
  if (corrupt) {
    ++s->corrupt;
    return;
  }
  if (i < 0) {
    ++s->outside;
    return;
  }
  const int white_result = r.side == 0 ? r.result : result_win - r.result;  // 0 loss, 1 draw, 2 win
  s->half_points[i] += (uint64_t)white_result;
  s->positions[i] += 1;
  ++s->counted;
}

// Percentage rounded to the nearest integer (halves up), 50 for an empty
// sample; positions saturate at the 32-bit limit.
inline void sample_to_tables(const material_sample& s, material_stats_tables* t) {
  for (int i = 0; i < material_stats_size; ++i) {
    const uint64_t n = s.positions[i];
    t->positions[i] = n > 0xffffffffULL ? 0xffffffffU : (uint32_t)n;
    t->percentage[i] = n == 0 ? 50 : (uint32_t)((100 * s.half_points[i] + n) / (2 * n));
  }
}

inline void put_leb128(std::vector<uint8_t>* out, uint64_t v) {
  do {
    uint8_t byte = v & 0x7f;
    v >>= 7;
    if (v) byte |= 0x80;
    out->push_back(byte);
  } while (v);
}

// Entries with an empty sample are left out; they read back as 50 / 0.
inline std::vector<uint8_t> encode_material_stats(const material_stats_tables& t) {
  std::vector<uint8_t> out = {'V', 'M', 'S', 'T', 0, 0, 0, 0};
  uint32_t count = 0;
  int previous = -1;
  for (int i = 0; i < material_stats_size; ++i) {
    if (t.positions[i] == 0) continue;
    put_leb128(&out, (uint64_t)(i - previous));
    out.push_back((uint8_t)(t.percentage[i] > 100 ? 100 : t.percentage[i]));
    put_leb128(&out, t.positions[i]);
    previous = i;
    ++count;
  }
  for (int b = 0; b < 4; ++b) out[4 + b] = (uint8_t)(count >> (8 * b));
  return out;
}
