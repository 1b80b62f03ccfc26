#include "eval/pawns.h"

#include "board/board.h"
#include "board/keys.h"

pawn_hash_entry* pawn_hash = nullptr;
uint32_t pawn_hash_entries = 0;

void compute_pawn_key() {
  uint64_t key = 0;
  for (int c = 0; c < 2; ++c)
    for (int i = 0; i < piece_count[c][piece_pawn]; ++i) key ^= pawn_zobrist_keys[c][piece_list[c][piece_pawn][i]];
  pawn_key = key;
}
