/*
 * Reads record files into one growing vector and converts single records to network feature rows
 * or to bitboards. Both conversions start from the same unpacked square and code lists. Only the
 * feature conversion rejects a bad record; the bitboard one passes over negative codes and reports
 * nothing.
 */
#include "tools/trainer/training_data.h"

#include <cstdio>

int load_records(const char* path, std::vector<training_record>* out) {
  FILE* f = std::fopen(path, "rb");
  if (!f) return -1;
  if (std::fseek(f, 0, SEEK_END) != 0) {
    std::fclose(f);
    return -1;
  }
  const long size = std::ftell(f);
  std::fseek(f, 0, SEEK_SET);
  if (size < 0 || size % record_size != 0) {
    std::fclose(f);
    return -1;
  }
  const size_t count = (size_t)size / record_size;
  const size_t base = out->size();
  out->resize(base + count);
  const size_t got = std::fread(out->data() + base, record_size, count, f);
  std::fclose(f);
  // A short read cuts the vector back to its old length, so records from earlier files stay
  // intact.
  if (got != count) {
    out->resize(base);
    return -1;
  }
  return 0;
}

int record_to_features(const training_record& r, record_features* f) {
  int squares[32], codes[32];
  const int n = unpack_record_board(&r, squares, codes);
  if (__builtin_popcountll(r.occupancy) > 32 || r.side > 1) return 0;
  int kings[2] = {0, 0};
  const int stm = r.side;
  f->count[0] = f->count[1] = 0;
  for (int i = 0; i < n; ++i) {
    if (codes[i] < 0) return 0;
    // Code 9, for example, gives colour 1 and type 3.
    const int colour = codes[i] / 6, type = codes[i] % 6;
    if (type == 5) ++kings[colour];
    const int white_row = record_row_white_view(type, colour, squares[i]);
    const int black_row = record_row_black_view(type, colour, squares[i]);
    // With side 1 to move the two views swap, so rows[0] stays the mover's.
    f->rows[0][f->count[0]++] = (uint16_t)(stm == 0 ? white_row : black_row);
    f->rows[1][f->count[1]++] = (uint16_t)(stm == 0 ? black_row : white_row);
  }
  return kings[0] == 1 && kings[1] == 1;
}

void record_to_bitboards(const training_record& r, uint64_t white[6], uint64_t black[6]) {
  for (int t = 0; t < 6; ++t) white[t] = black[t] = 0;
  int squares[32], codes[32];
  const int n = unpack_record_board(&r, squares, codes);
  for (int i = 0; i < n; ++i) {
    if (codes[i] < 0) continue;
    // Code 7 sets its square's bit in black[1].
    uint64_t* side = codes[i] < 6 ? white : black;
    side[codes[i] % 6] |= 1ULL << squares[i];
  }
}
