/*
 * Maps a material balance to one slot of the statistics tables, fills those tables from the
 * embedded data, and prints the slot of the current position. load_material_stats hands the
 * built-in bytes to decode_material_stats, which resets the tables before it parses and again if
 * the data proves malformed, so a failed load leaves no partial entries.
 */
#include "eval/material.h"

#include <cstdio>
#include <cstring>

#include "board/board.h"

material_stats_tables material_stats;

int material_stats_index_of(const int w[5], const int b[5]) {
  static const int limit[5] = {8, 2, 2, 2, 1};
  for (int t = 0; t < 5; ++t)
    if (w[t] < 0 || b[t] < 0 || w[t] > limit[t] || b[t] > limit[t]) return -1;
  // A mixed-radix number: 9 values per pawn count, 3 per knight, bishop or rook count, 2 per queen
  // count, giving 9 * 9 * 3^6 * 4 = 236196 slots. The starting material gives 236195, the last
  // one.
  return w[piece_pawn] * 26244 + b[piece_pawn] * 2916 + w[piece_knight] * 972 + b[piece_knight] * 324 +
         w[piece_bishop] * 108 + b[piece_bishop] * 36 + w[piece_rook] * 12 + b[piece_rook] * 4 + w[piece_queen] * 2 +
         b[piece_queen];
}

int material_stats_index() { return material_stats_index_of(piece_count[colour_white], piece_count[colour_black]); }

static int read_leb128(const uint8_t** p, const uint8_t* end, uint64_t* out) {
  uint64_t v = 0;
  // Seven bits per byte, low group first: 0x85 0x01 gives 5 + (1 << 7) = 133. A tenth byte with
  // its top bit still set ends the loop as an error.
  for (int shift = 0; shift < 64; shift += 7) {
    if (*p >= end) return -1;
    const uint8_t byte = *(*p)++;
    v |= (uint64_t)(byte & 0x7f) << shift;
    if (!(byte & 0x80)) {
      *out = v;
      return 0;
    }
  }
  return -1;
}

static void empty_tables(material_stats_tables* t) {
  for (int i = 0; i < material_stats_size; ++i) {
    t->percentage[i] = 50;
    t->positions[i] = 0;
  }
}

int decode_material_stats(const uint8_t* data, uint64_t size, material_stats_tables* t) {
  empty_tables(t);
  if (size < 8 || std::memcmp(data, "VMST", 4) != 0) return -1;
  const uint32_t count = (uint32_t)data[4] | (uint32_t)data[5] << 8 | (uint32_t)data[6] << 16 | (uint32_t)data[7] << 24;
  const uint8_t* p = data + 8;
  const uint8_t* end = data + size;
  int64_t index = -1;
  for (uint32_t n = 0; n < count; ++n) {
    uint64_t delta = 0, positions = 0;
    // A zero delta would repeat a slot. The upper bound is tested before the cast and the
    // addition, so index cannot overflow.
    if (read_leb128(&p, end, &delta) || delta == 0 || delta > (uint64_t)material_stats_size) break;
    index += (int64_t)delta;
    if (index >= material_stats_size || p >= end) break;
    const uint8_t percentage = *p++;
    if (percentage > 100 || read_leb128(&p, end, &positions) || positions == 0 || positions > 0xffffffffULL) break;
    t->percentage[index] = percentage;
    t->positions[index] = (uint32_t)positions;
    // Success needs the last entry to finish exactly at the end of the data; trailing bytes fall
    // through to the reset.
    if (n + 1 == count && p == end) return 0;
  }
  if (count == 0 && p == end) return 0;
  empty_tables(t);
  return -1;
}

int load_material_stats() {
  return decode_material_stats(builtin_material_stats_data,
                               (uint64_t)(builtin_material_stats_end - builtin_material_stats_data), &material_stats);
}

void print_material_stats() {
  const int i = material_stats_index();
  if (i < 0) return;
  std::printf("Percentage: %d\n", (int)material_stats.percentage[i]);
  std::printf("Positions: %d\n", (int)material_stats.positions[i]);
}
