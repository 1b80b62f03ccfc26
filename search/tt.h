// Transposition table and the sizing, allocation, clearing and release of
// all three hash tables (transposition table, evaluation cache, pawn table).
#pragma once
#include <cstdint>
#include "board/board.h"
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
