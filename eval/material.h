// Material statistics: white's score in percent and the sample size for
// every material configuration of up to 8 pawns, 2 knights, 2 bishops,
// 2 rooks and 1 queen per side, and their use by the evaluation.
#pragma once
#include <cstdint>

constexpr int material_stats_size = 236196;

struct material_stats_tables {
  uint32_t percentage[material_stats_size];  // 0..100; 50 for an empty sample
  uint32_t positions[material_stats_size];   // sample size
};
extern material_stats_tables material_stats;

// Index of the current material, or -1 when a colour has more than 8 pawns,
// 2 knights, 2 bishops, 2 rooks or 1 queen.
int material_stats_index();
int material_stats_index_of(const int white_counts[5], const int black_counts[5]);

// The compiled-in data file (data/material_stats.bin), its first byte and
// the byte after its last.
extern "C" const uint8_t builtin_material_stats_data[];
extern "C" const uint8_t builtin_material_stats_end[];

// Fills material_stats from the compiled-in data; before the first
// evaluation. Returns 0, or -1 when the data is malformed (the tables are
// then all empty samples).
int load_material_stats();
// The console's "imbal": the two entries of the current material, or
// nothing outside the tables' limits.
void print_material_stats();

// The compact data form the build embeds (written by the statistics tool):
//   "VMST" magic, u32 entry count, then per entry with a sample, in index
//   order: LEB128 index delta from the previous entry (the first from -1),
//   one byte percentage, LEB128 positions.
// Decodes into t; returns 0 or -1 on malformed data.
int decode_material_stats(const uint8_t* data, uint64_t size, material_stats_tables* t);
