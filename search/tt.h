// Transposition table and the sizing, allocation, clearing and release of
// all three hash tables (transposition table, evaluation cache, pawn table).
#pragma once
#include <cstdint>
#include "board/board.h"
#include "eval/eval_cache.h"
#include "eval/score.h"

struct tt_entry {
  uint32_t check;
  packed_move move;
  uint8_t bound;
  int8_t depth;
  int16_t age;
  int16_t score;
  uint16_t unused;
};
static_assert(sizeof(tt_entry) == 16, "tt entry layout");

struct alignas(64) tt_bucket {
  tt_entry slot[8];
};
static_assert(sizeof(tt_bucket) == 128, "tt bucket layout");

// The depth a probe reports when it finds no entry: below every stored depth.
constexpr int tt_no_depth = -128;

enum tt_bound : int { bound_exact = 1, bound_upper = 2, bound_lower = 3 };

extern tt_bucket* tt;
extern uint32_t tt_bucket_count;
extern int eval_cache_mb;
extern int pawn_hash_mb;
extern int search_counter;

void tt_store(int bound, int age, int depth, int score, packed_move move);
int tt_probe(int* bound_out, int depth, int* depth_out, packed_move* move_out);
void size_hash_tables();
void allocate_hash_tables();
void clear_hash_tables();
void free_hash_tables();

// Starts loading the table bucket and the evaluation-cache slot of the
// position with the given key (the position after the move about to be
// made), so that the probes of the node below find them in the cache.
inline void prefetch_position_entries(uint64_t key) {
  if (tt != nullptr) {
    const tt_bucket* bucket = &tt[((uint32_t)key ^ (uint32_t)(key >> 32)) & (tt_bucket_count - 1)];
    __builtin_prefetch(&bucket->slot[0]);
    __builtin_prefetch(&bucket->slot[4]);
  }
  if (eval_cache != nullptr) __builtin_prefetch(&eval_cache[eval_cache_slot(key)]);
}
