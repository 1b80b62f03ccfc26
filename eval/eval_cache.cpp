/*
 * Holds the cache's globals; with the network off, hce_cache_slot flips the slot's lowest bit, so
 * 6 becomes 7.
 */
#include "eval/eval_cache.h"

#include "runtime/settings.h"

eval_cache_entry* eval_cache = nullptr;
uint32_t eval_cache_entries = 0;

uint32_t hce_cache_slot(uint64_t key) { return use_nn ? eval_cache_slot(key) : eval_cache_slot(key) ^ 1; }
