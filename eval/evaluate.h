// Evaluation entry point, the evaluation cache, the material sums and the
// switch between the network and the other evaluations.
#pragma once
#include <cstdint>

struct eval_cache_entry {
  uint64_t key;
  int32_t score;
};
static_assert(sizeof(eval_cache_entry) == 16, "cache entry layout");

extern eval_cache_entry* eval_cache;
extern uint32_t eval_cache_entries;

extern int non_pawn_material[2];
extern int total_material;

extern int lazy_margin;
extern uint64_t lazy_error_sum;
extern uint64_t lazy_error_count;

inline uint32_t eval_cache_slot(uint64_t key) {
  return (uint32_t)((key ^ (key >> 32)) & (uint64_t)(eval_cache_entries - 1));
}
// Hand-crafted results sit next to the quick evaluation's slot while the
// network is off, so the two never overwrite each other.
uint32_t hce_cache_slot(uint64_t key);

int evaluate(int alpha, int beta);
void compute_material_sums();
// Turns the network evaluation on or off. On a change the quick
// evaluation's sums are rebuilt from the board (moves keep them only while
// the network is off) and the evaluation cache is emptied (it holds results
// of the evaluation that was in use).
void set_evaluation_mode(int network_on);
