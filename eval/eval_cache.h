// The evaluation cache: one slot per key, shared by the network, quick and
// hand-crafted evaluations (sized and allocated with the other hash tables).
#pragma once
#include <cstdint>

struct eval_cache_entry {
  uint64_t key;
  int32_t score;
};
static_assert(sizeof(eval_cache_entry) == 16, "cache entry layout");

extern eval_cache_entry* eval_cache;
extern uint32_t eval_cache_entries;

inline uint32_t eval_cache_slot(uint64_t key) {
  return (uint32_t)((key ^ (key >> 32)) & (uint64_t)(eval_cache_entries - 1));
}
// Hand-crafted results sit next to the quick evaluation's slot while the
// network is off, so the two never overwrite each other.
uint32_t hce_cache_slot(uint64_t key);
