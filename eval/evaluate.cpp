/*
 * Scores the current position for the side to move, trying the cache first, then the network when
 * it is on and ready, and otherwise the piece-square estimate and the full hand-crafted
 * evaluation. Each full evaluation also refines the margin that decides when the estimate alone
 * will do. Switching modes empties the cache, because an entry does not record which evaluation
 * wrote it.
 */
#include "eval/evaluate.h"

#include <cstring>

#include "board/board.h"
#include "eval/activity.h"
#include "eval/hce.h"
#include "eval/material.h"
#include "eval/pesto.h"
#include "runtime/settings.h"
#include "nn/accumulator.h"
#include "nn/forward.h"
#include "runtime/output.h"
#include "nn/network.h"
#include "platform/build.h"
#include "eval/score.h"

int lazy_margin = initial_lazy_margin;
uint64_t lazy_error_sum;
uint64_t lazy_error_count = 1;

// Different keys can share a slot, so the stored key must match in full.
static inline bool cache_hit(const eval_cache_entry& e) { return e.key == hash_key && e.score != no_score; }

// Inner squares b7..g2 (bit = square, a8 = bit 0).
static constexpr uint64_t inner_squares = 0x007E7E7E7E7E7E00ULL;

static bool bare_minor_draw() {
  if (piece_count[0][piece_pawn] || piece_count[1][piece_pawn]) return false;
  if (non_pawn_material[0] > 524 || non_pawn_material[1] > 524) return false;
  // Each side that has material needs the enemy king on an inner square; a king on the edge sends
  // the position to the full evaluation. Bare kings pass at once.
  for (int c = 0; c < 2; ++c)
    if (non_pawn_material[c] > 0 && !((inner_squares >> king_square[c ^ 1]) & 1)) return false;
  return true;
}

int evaluate(int alpha, int beta) {
  const uint32_t p = hce_cache_slot(hash_key);
  if (cache_hit(eval_cache[p])) return eval_cache[p].score;

  if (use_nn && network_not_ready == 0) {
    const int r = evaluate_network();
    eval_cache_entry& e = eval_cache[eval_cache_slot(hash_key)];
    e.key = hash_key;
    e.score = r;
    return r;
  }

  compute_material_sums();
  const int lazy = pesto_mg_sum[side_to_move] - pesto_mg_sum[side_not_to_move];
  if (total_material >= 2930) {
    // With margin 300 and beta 50, an estimate of 350 is returned. It is not cached, since it is
    // only good enough for this window.
    if (lazy - lazy_margin >= beta || lazy + lazy_margin <= alpha) return lazy;
  } else if (bare_minor_draw()) {
    eval_cache[p] = {hash_key, 0};
    return 0;
  }

  const int s = evaluate_hce();
  eval_cache[p] = {hash_key, s};
  lazy_error_sum += (uint64_t)(s > lazy ? s - lazy : lazy - s);
  lazy_error_count += 1;
  // The margin is the mean absolute error plus 32. The count starts at 1, so a first error of 100
  // gives 100 / 2 + 32 = 82.
  lazy_margin = (int)(uint32_t)(lazy_error_sum / lazy_error_count) + 32;
  return s;
}

void set_evaluation_mode(int network_on) {
  network_on = network_on ? 1 : 0;
  if (network_on == use_nn) return;
  use_nn = network_on;
  // Must follow the change of use_nn and come before the next evaluation, which reads these sums
  // for its estimate.
  if (!use_nn) rebuild_pesto_sums();
  if (eval_cache) std::memset(static_cast<void*>(eval_cache), 0, sizeof(eval_cache_entry) * eval_cache_entries);
}

int evaluate_network() { return nn_forward_pass(up_to_date_accumulator(), side_not_to_move); }

void set_use_nnue(int on) {
  if (!on) {
    set_evaluation_mode(0);
    print_and_log(output_protocol, "%s", "info string VELMORA HCE eval will be used\n");
    return;
  }
  set_evaluation_mode(1);
  if (network_not_ready != 0) {
    // No network yet (an early UCI option): take the compiled-in image now.
    // (The Android builds keep a failed load's result and then have no
    // accumulator stack to fill.)
    const int result = nn_load_from_memory(&builtin_network_image, nn_image_size);
    network_not_ready = build_android ? result : 0;
    if (network_not_ready == 0) allocate_accumulator_stack();
  }
  print_and_log(output_protocol, "%s", "info string VELMORA NN eval will be used\n");
}

void prepare_evaluation_tables() {
  init_pesto_tables();
  load_material_stats();
  init_square_distance();
}
