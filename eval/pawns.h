// Pawn structure and the pawn table: the per-file pawn rank table, the
// scoring of doubled, isolated, backward and candidate pawns, and the table
// that keeps the structure of a pawn configuration once it is computed.
#pragma once
#include <cstdint>

struct pawn_hash_entry {
  uint64_t key;
  int32_t white_mg;
  int32_t white_eg;
  int32_t black_mg;
  int32_t black_eg;
  uint64_t white_passed;  // bit = square, a8 = bit 0
  uint64_t black_passed;
  uint64_t isolated;  // isolated pawns of both colours
};
static_assert(sizeof(pawn_hash_entry) == 48, "pawn entry layout");

extern pawn_hash_entry* pawn_hash;
extern uint32_t pawn_hash_entries;

// [colour][file + 1]: white's rearmost (largest) pawn row per file, 0 when
// none; black's rearmost (smallest) row, 7 when none. Entries 0 and 9 are
// borders holding 0 (white) and 7 (black).
extern int pawn_rank_table[2][10];

extern const int psq_pawn_mg[64];
extern const int psq_pawn_eg[64];

struct pawn_terms {
  int mg;
  int eg;
  int passed;
  int isolated;
};

// The pawn key of the position into pawn_key: the XOR of the pawn keys of
// every pawn of both colours. Returns it too.
uint64_t compute_pawn_key();
// Fills pawn_rank_table and pawn_key from the pawn lists.
void fill_pawn_rank_table();
// Structure terms of one pawn (pawn_rank_table must be filled).
pawn_terms pawn_structure_white(int square);
pawn_terms pawn_structure_black(int square);
// The pawn stage of the evaluation: rank table and key, structure through
// the pawn table, then every passed pawn; adds to mg_score and eg_score.
void eval_pawn_stage();
