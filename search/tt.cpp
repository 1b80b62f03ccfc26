#include "search/tt.h"

#include <cstdlib>
#include <cstring>

#include "eval/evaluate.h"
#include "eval/pawns.h"
#include "eval/score.h"
#include "platform/platform.h"
#include "runtime/output.h"
#include "runtime/settings.h"
#include "search/ordering.h"

tt_bucket* tt = nullptr;
uint32_t tt_bucket_count = 0;
int eval_cache_mb = 0;
int pawn_hash_mb = 0;
int search_counter = 0;

// The transposition table and the evaluation cache live in large blocks
// (zeroed, 2 MiB aligned, on huge pages where the system has them), which
// keeps the start-up's clearing of a large table short.
static void* tt_memory = nullptr;

// Slot roles inside a bucket.
constexpr int main_slot = 0;
constexpr int second_slot = 1;
constexpr int quiescence_first = 2;
constexpr int quiescence_slots = 2;
constexpr int overflow_first = 4;
constexpr int overflow_slots = 4;

static inline uint32_t key_check() { return (uint32_t)(hash_key >> 32); }

static inline tt_bucket* current_bucket() {
  uint32_t index = ((uint32_t)hash_key ^ key_check()) & (tt_bucket_count - 1);
  return &tt[index];
}

// Scores that count their distance from the root are kept relative to the
// node that stores them, so that the same entry gives the right distance at
// any ply it is found from. Mates are such scores, and so are bitbase wins
// and losses (the bitbase value less the ply, 9,600 to 9,900 in magnitude):
// left absolute, a win stored near the root and found deeper looks nearer
// than it is, and a won ending is played round in circles.

static inline int score_to_table(int score) {
  if (score > distance_score_threshold) return score + ply;
  if (score < -distance_score_threshold) return score - ply;
  return score;
}

static inline int score_from_table(int score) {
  if (score > distance_score_threshold) return score - ply;
  if (score < -distance_score_threshold) return score + ply;
  return score;
}

// Picks the slot to overwrite in a group: an empty slot, else one left by
// an earlier search, else the shallowest among equal ages; the earliest slot
// wins ties. The first slot is the starting candidate and is not itself
// tested for emptiness.
static tt_entry* pick_group_slot(tt_entry* first, int count) {
  tt_entry* candidate = first;
  for (int i = 1; i < count; ++i) {
    tt_entry* e = first + i;
    if (e->check == 0 || ((int)e->age != search_counter && (int)candidate->age == search_counter) ||
        (e->age == candidate->age && e->depth < candidate->depth))
      candidate = e;
  }
  return candidate;
}

void tt_store(int bound, int age, int depth, int score, packed_move move) {
  const uint32_t h = key_check();
  const int stored_score = score_to_table(score);
  tt_bucket* bucket = current_bucket();
  tt_entry* target;
  int stored_depth = depth;
  if (depth >= 1) {
    tt_entry* first = &bucket->slot[main_slot];
    tt_entry* second = &bucket->slot[second_slot];
    if (!(first->check == h && (int)first->age > age)) {
      target = first;
    } else if (!(second->check == h && (int)second->age > age)) {
      target = second;
      if (depth >= 9) stored_depth = depth - 8;
    } else {
      target = pick_group_slot(&bucket->slot[overflow_first], overflow_slots);
    }
  } else {
    target = pick_group_slot(&bucket->slot[quiescence_first], quiescence_slots);
  }
  target->check = h;
  target->move = move;
  target->bound = (uint8_t)bound;
  target->depth = (int8_t)stored_depth;
  target->age = (int16_t)age;
  target->score = (int16_t)stored_score;
}

int tt_probe(int* bound_out, int depth, int* depth_out, packed_move* move_out) {
  static const int deep_order[] = {0, 1, 4, 5, 6, 7};
  static const int quiescence_order[] = {2, 3};
  tt_bucket* bucket = current_bucket();
  __builtin_prefetch(&bucket->slot[0]);
  __builtin_prefetch(&bucket->slot[4]);
  *bound_out = 0;
  *move_out = 0;
  const uint32_t h = key_check();
  const int* order = depth >= 1 ? deep_order : quiescence_order;
  const int count = depth >= 1 ? 6 : 2;
  for (int i = 0; i < count; ++i) {
    const tt_entry* e = &bucket->slot[order[i]];
    if (e->check != h) continue;
    *move_out = e->move;
    *depth_out = e->depth;
    if (e->depth >= depth) {
      *bound_out = e->bound;
      return score_from_table(e->score);
    }
  }
  return no_score;
}

void size_hash_tables() {
  int mb = hash_size_mb;
  if (mb < 8) mb = 8;
  if (mb > 1024) mb = 1024;
  hash_size_mb = mb;

  const uint32_t wanted = (uint32_t)mb * 8192u;
  uint32_t buckets = 1;
  while (buckets <= wanted / 2) buckets <<= 1;
  tt_bucket_count = buckets;

  eval_cache_mb = mb >= 24 ? mb / 8 : 2;
  eval_cache_entries = (uint32_t)eval_cache_mb * 65536u;

  pawn_hash_mb = mb >= 32 ? mb / 32 : 1;
  pawn_hash_entries = (uint32_t)(((uint64_t)pawn_hash_mb * 1048576u) / sizeof(pawn_hash_entry));
}

void allocate_hash_tables() {
  // A second allocation without a release in between would lose the old
  // tables; release them here instead.
  if (tt_memory != nullptr || eval_cache != nullptr || pawn_hash != nullptr) free_hash_tables();
  tt_memory = allocate_large_block((size_t)tt_bucket_count * sizeof(tt_bucket));
  eval_cache = (eval_cache_entry*)allocate_large_block((size_t)eval_cache_entries * sizeof(eval_cache_entry));
  pawn_hash = (pawn_hash_entry*)malloc((size_t)pawn_hash_entries * sizeof(pawn_hash_entry));
  if (tt_memory == nullptr || eval_cache == nullptr || pawn_hash == nullptr) {
    print_message("Out of memory allocating hash or evalcache.\n");
    exit(1);
  }
  tt = (tt_bucket*)tt_memory;
}

void clear_hash_tables() {
  // Tables that are not allocated yet (a clear before the first sizing and
  // allocation) have nothing to clear.
  if (tt != nullptr) memset(tt, 0, (size_t)tt_bucket_count * sizeof(tt_bucket));
  if (eval_cache != nullptr) memset(eval_cache, 0, (size_t)eval_cache_entries * sizeof(eval_cache_entry));
  if (pawn_hash != nullptr) memset(pawn_hash, 0, (size_t)pawn_hash_entries * sizeof(pawn_hash_entry));
  clear_move_memory();
}

void free_hash_tables() {
  free_large_block(tt_memory);
  tt_memory = nullptr;
  free_large_block(eval_cache);
  free(pawn_hash);
  tt = nullptr;
  eval_cache = nullptr;
  pawn_hash = nullptr;
}
