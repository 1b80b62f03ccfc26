/*
 * Tapers the piece-square sums by game phase and keeps the result per position key; a miss simply
 * overwrites the slot.
 */
#include "eval/pesto.h"

#include "board/board.h"
#include "eval/eval_cache.h"
#include "eval/score.h"

int pesto_tapered_score() {
  const int mg = pesto_mg_sum[colour_white] - pesto_mg_sum[colour_black];
  const int eg = pesto_eg_sum[colour_white] - pesto_eg_sum[colour_black];
  // Capped at 24 so that the endgame weight cannot turn negative. Phase 12 with mg 40 and eg 20
  // gives 30.
  const int phase = phase_counter > 24 ? 24 : phase_counter;
  const int value = (phase * mg + (24 - phase) * eg) / 24;
  return side_to_move == colour_white ? value : -value;
}

int evaluate_pesto() {
  const uint32_t slot = eval_cache_slot(hash_key);
  eval_cache_entry* entry = &eval_cache[slot];
  if (entry->key == hash_key && entry->score != no_score) return entry->score;

  const int result = pesto_tapered_score();

  entry->key = hash_key;
  entry->score = result;
  return result;
}
