// Retrograde generation of one ending's table in memory.
#pragma once
#include <cstdint>
#include <vector>

#include "egbb/table.h"

struct eg_table_in_memory {
  eg_ending ending;
  std::vector<uint8_t> bytes;  // one per index (see table.h)
};

// The finished tables that captures and promotions lead to.
struct eg_table_set {
  std::vector<const eg_table_in_memory*> tables;
};

// The byte of a position of any ending in the set (colours exchanged as
// its name asks); 2 men are a draw. -1 when its ending is not in the set.
int eg_lookup_in_set(const eg_table_set& set, const eg_position& p);

// Builds the table of an ending; every ending its captures and promotions
// lead to must be in set. Returns the longest distance to mate in plies
// (-1 when a needed table is missing).
int eg_generate(const eg_ending& e, const eg_table_set& set, eg_table_in_memory* out);

// The endings (names) that captures and promotions of an ending lead to.
int eg_exit_endings(const eg_ending& e, eg_ending* out, int capacity);
