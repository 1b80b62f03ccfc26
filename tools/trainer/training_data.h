// Training positions in memory and their network features.
#pragma once
#include <cstdint>
#include <vector>

#include "tools/datagen/training_record.h"

// Reads whole record files and appends them; 0 on success, -1 when a file
// cannot be read or its size is not a multiple of the record size.
int load_records(const char* path, std::vector<training_record>* out);

// Feature rows of a record, the side to move's view first. Returns 0 for a
// record that is not a sensible position (bad piece code, not one king of
// each colour), which callers skip.
struct record_features {
  uint16_t rows[2][32];
  uint8_t count[2];
};
int record_to_features(const training_record& r, record_features* f);

// Bitboards per colour and type (interface numbering) for the engine's
// nn_update_all_pieces.
void record_to_bitboards(const training_record& r, uint64_t white[6], uint64_t black[6]);
