#include "eval/pawns.h"

pawn_hash_entry* pawn_hash = nullptr;
uint32_t pawn_hash_entries = 0;
