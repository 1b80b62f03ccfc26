// The quiescence search: stand pat, then captures and promotions that can
// matter; every move when in check.
#include <cstdint>

#include "board/attack.h"
#include "board/makemove.h"
#include "board/movegen.h"
#include "board/see.h"
#include "eval/evaluate.h"
#include "search/driver.h"
#include "search/move_picking.h"
#include "search/ordering.h"
#include "search/polling.h"
#include "search/search.h"
#include "search/search_constants.h"
#include "search/tt.h"

int quiescence_search(int alpha, int beta, int level) {
  if (ply > seldepth) seldepth = ply;
  // Step 1. Input and clock; mate-distance bounds and the ply limit.
  if (((uint32_t)node_count & (uint32_t)node_check_mask) == 0) poll_input_and_clock();
  if (stop_search) return 0;
  pv_length[ply] = ply;
  int a = alpha > mated_in(ply) ? alpha : mated_in(ply);
  const int b = beta < mate_in(ply) + 1 ? beta : mate_in(ply) + 1;
  if (a >= b) return a;
  if (ply >= max_ply) return evaluate(-mate_score, mate_score);

  // Step 2. Transposition table: the first level and positions in check
  // use depth 0 entries, deeper levels depth -1 ones.
  const bool checked = side_to_move_in_check();
  const int table_depth = (level != 0 && !checked) ? -1 : 0;
  int tt_bound = 0, tt_depth = 0;
  packed_move tt_move = no_move;
  const int tt_score = tt_probe(&tt_bound, table_depth, &tt_depth, &tt_move);
  if (tt_score != no_score) {
    if (tt_bound == bound_exact && beta - alpha <= 1) return tt_score;
    if (tt_bound == bound_upper && tt_score <= a) return a;
    if (tt_bound == bound_lower && tt_score >= b) return b;
  }

  // Step 3. In check every move is searched and mate is the floor;
  // otherwise the static evaluation stands pat and only captures and
  // promotions are searched.
  int best, delta;
  if (checked) {
    generate_moves();
    best = mated_in(ply);
    delta = 0;
  } else {
    // The network path of evaluate leaves the material sums alone, and a
    // cached score returns before they are computed: the delta margin below
    // must see this position's material.
    compute_material_sums();
    const int stand = evaluate(a, b);
    if (stand >= b) return stand;
    if (stand > a) a = stand;
    best = stand;
    delta = total_material >= delta_material ? a - stand - delta_margin : 0;
    generate_captures();
  }

  const int first = ply_move_start[ply], last = ply_move_start[ply + 1];
  const int to_pick = table_move_to_front(first, last, tt_move);
  follow_principal_variation(first, last);

  // Step 4. The move loop: out of check, late captures, captures whose
  // victim cannot lift the score near alpha (delta pruning) and losing
  // captures are skipped; promotions are always searched.
  int bound = bound_upper;
  for (int i = first; i < last; ++i) {
    if (i >= to_pick) pick_move(i, last);
    const packed_move m = move_stack[i].move;
    if (!checked && !(move_flags(m) & move_promotion)) {
      const int victim =
          (move_flags(m) & move_en_passant) ? piece_value[piece_pawn] : piece_value[square_piece[move_to(m)]];
      if (move_stack[i].score <= late_move_score || victim <= delta ||
          static_exchange_eval(side_to_move, move_to(m), move_from(m), 1) < 0)
        continue;
    }
    const uint64_t next_key = key_after_move(m);
    prefetch_position_entries(next_key);
    if (!apply_move_with_key(m, next_key, checked)) continue;
    ++node_count;
    const int v = -quiescence_search(-b, -a, level - 1);
    undo_move();
    if (stop_search) return best;
    if (v > best) {
      best = v;
      if (v > a) {
        if (v >= b) {
          tt_store(bound_lower, search_counter, table_depth, v, no_move);
          return v;
        }
        a = v;
        bound = bound_exact;
      }
    }
  }
  tt_store(bound, search_counter, table_depth, best, no_move);
  return best;
}
