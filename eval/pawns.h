// Pawn structure and the pawn table.
#pragma once
#include <cstdint>

struct pawn_hash_entry {
  uint64_t key;
  int32_t white_mg;
  int32_t white_eg;
  int32_t black_mg;
  int32_t black_eg;
  uint64_t white_passed;
  uint64_t black_passed;
  uint64_t isolated;
};
static_assert(sizeof(pawn_hash_entry) == 48, "pawn entry layout");

extern pawn_hash_entry* pawn_hash;
extern uint32_t pawn_hash_entries;

// The pawn key of the position into pawn_key: the XOR of the pawn keys of
// every pawn of both colours.
void compute_pawn_key();
