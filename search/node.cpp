// The node search below the root: table, bitbases, static evaluation and
// pruning, the move loop with extensions and reductions, and the updates
// of the ordering state. One body serves both searches: the single-line
// search and the MultiPV search, which differs only in its constants, its
// input and clock test, its extensions and reductions (chosen by the number
// of lines the MultiPV driver reported) and a smaller ordering update. The
// choice is made at compile time, so the single-line search carries none
// of the other's tests.
#include <cstdint>

#include "board/attack.h"
#include "board/keys.h"
#include "board/makemove.h"
#include "board/movegen.h"
#include "board/see.h"
#include "egbb_bridge/bitbases.h"
#include "eval/evaluate.h"
#include "eval/pesto.h"
#include "runtime/settings.h"
#include "nn/network.h"
#include "search/driver.h"
#include "search/move_picking.h"
#include "search/multipv.h"
#include "search/ordering.h"
#include "search/polling.h"
#include "search/search.h"
#include "search/search_constants.h"
#include "search/time_plan.h"
#include "search/tt.h"

int multipv_lines_reported = 1;
uint64_t check_answer_key = 0;
int check_answer = -1;

namespace {

struct null_move_state {
  int side, other, ep, fifty;
  uint64_t key;
};
null_move_state null_saved[max_ply + 1];

inline bool is_capture(packed_move m) { return move_flags(m) & move_capture; }
inline bool is_promotion(packed_move m) { return move_flags(m) & move_promotion; }

// The move just made and the one before it both captured, on the same
// square, and the new victim is worth less than recapture_value_gap more
// than the old one.
inline bool is_recapture(int to) {
  if (game_ply - 2 < history_start_ply) return false;
  const undo_record& now = undo_stack[game_ply - 1];
  const undo_record& before = undo_stack[game_ply - 2];
  return now.captured != piece_empty && before.captured != piece_empty && move_to(before.move) == to &&
         piece_value[now.captured] - piece_value[before.captured] < recapture_value_gap;
}

// The move just made put a pawn on its seventh rank.
inline bool pawn_reached_seventh(int to) {
  return square_piece[to] == piece_pawn && (square_row(to) == 1 || square_row(to) == 6);
}

// The MultiPV search's extension of the move just made, by the number of
// lines the driver reported last: with one line checks, pawns reaching the
// seventh rank in the endgame and (at pv nodes) recaptures; with two only
// checks whose fast exchange value holds; with more nothing.
inline int multipv_extension(bool pv, int to, int fast_see, int node_total_material) {
  const int lines = multipv_lines_reported;
  if (lines == 2) return fast_see >= 0 && side_to_move_in_check();
  if (lines != 1) return 0;
  if (side_to_move_in_check() && (pv || fast_see >= 0)) return 1;
  if (node_total_material <= seventh_rank_pawn_material && pawn_reached_seventh(to)) return 1;
  return pv && is_recapture(to);
}

// The table age of the MultiPV search's stores: the game ply plus the depth.
inline int multipv_age(int depth) { return game_ply + history_ply_offset + depth; }

// Whether the side to move has a legal move: this ply's moves are generated
// and made until one is legal (the move loop generates them again).
bool has_legal_move() {
  generate_moves();
  for (int i = ply_move_start[ply]; i < ply_move_start[ply + 1]; ++i)
    if (apply_move(move_stack[i].move)) {
      undo_move();
      return true;
    }
  return false;
}

}  // namespace

void make_null_move() {
  null_move_state& s = null_saved[ply];
  s = {side_to_move, side_not_to_move, ep_square, fifty_counter, hash_key};
  if (ep_capture_possible(ep_square, side_to_move)) hash_key ^= zobrist_keys.ep_keys[ep_square];
  ep_square = -1;
  hash_key ^= zobrist_keys.side_key;
  fifty_counter = 0;
  side_to_move = s.other;
  side_not_to_move = s.side;
}

void unmake_null_move() {
  const null_move_state& s = null_saved[ply];
  side_to_move = s.side;
  side_not_to_move = s.other;
  ep_square = s.ep;
  fifty_counter = s.fifty;
  hash_key = s.key;
}

template <bool multi>
static int node_search(int alpha, int beta, int depth, int null_ok) {
  if (ply > seldepth) seldepth = ply;
  packed_move best_move = no_move;
  pv_length[ply] = ply;
  if (depth <= 0) return quiescence_search(alpha, beta, 0);

  // Step 1. Input and clock, every node_check_mask + 1 nodes: a stopped
  // search unwinds at once.
  if constexpr (multi) {
    if (((uint32_t)node_count & (uint32_t)node_check_mask) == 0) multipv_input_and_clock();
    if (stop_search) return 0;
  } else {
    if (((uint32_t)node_count & (uint32_t)node_check_mask) == 0) poll_input_and_clock();
    if (stop_search) return mated_in(ply);
  }

  // Step 2. Mate-distance bounds, repetitions, the fifty-move rule and the
  // ply limit: a mate found nearer the root can never be beaten here, and
  // a drawn position is a draw before the table or any pruning can answer
  // for it. A mate given with the hundredth half-move still counts.
  int a = alpha > mated_in(ply) ? alpha : mated_in(ply);
  const int b = beta < mate_in(ply) + 1 ? beta : mate_in(ply) + 1;
  if (a >= b) return a;
  if (has_repetition()) return 0;
  if (fifty_counter > 99 && !(side_to_move_in_check() && !has_legal_move())) return 0;
  if (ply >= max_ply) return evaluate(-mate_score, mate_score);
  const bool pv = beta - alpha > 1;

  // Step 3. Transposition table: an entry deep enough answers the node
  // outright (off the principal variation) or by its bound.
  int tt_bound = 0, tt_depth = tt_no_depth;
  packed_move tt_move = no_move;
  const int tt_score = tt_probe(&tt_bound, depth, &tt_depth, &tt_move);
  if (tt_score != no_score) {
    if (tt_bound == bound_exact && !pv) return tt_score;
    if (tt_bound == bound_upper && tt_score <= a) return a;
    if (tt_bound == bound_lower && tt_score >= b) return b;
  }

  // Step 4. Bitbases: few enough men give the exact result (won, drawn or
  // lost) with the distance of the ply.
  if (bitbases_loaded) {
    int men = 2;
    for (int c = 0; c < 2; ++c)
      for (int t = 0; t < 5; ++t) men += piece_count[c][t];
    const bool probe =
        multi ? men <= bitbase_max_men && (depth > multipv_bitbase_probe_depth || men <= bitbase_probe_any_depth_men) &&
                    (ply >= 2 * iteration_depth / 3 || fifty_counter == 0)
              : men <= bitbase_max_men && (depth > bitbase_probe_depth || men <= bitbase_probe_any_depth_men) &&
                    (ply >= bitbase_probe_ply || fifty_counter == 0);
    if (probe) {
      int v;
      if (probe_bitbases(&v)) {
        if (v >= mate_threshold) v = mate_in(ply);
        else if (v <= -mate_threshold) v = mated_in(ply);
        return v > 0 ? v - ply : v < 0 ? v + ply : 0;
      }
    }
  }

  const bool checked = side_to_move_in_check();
  int improving = 0, threat = 0;
  bool late_move_pruning = false, see_pruning = false;
  // The node's own material sums, kept here: every evaluation in the
  // searches below (razoring's quiescence, the null move, the moves)
  // overwrites the globals with the material of its own position.
  int own_non_pawn_material = 0, node_total_material = 0;

  // Steps 5 to 10 prune nodes off the principal variation and out of check,
  // judged by the static evaluation.
  if (!pv && !checked) {
    // Step 5. Static evaluation, kept by ply to tell whether the side to
    // move is improving on its evaluation two plies up.
    compute_material_sums();
    own_non_pawn_material = non_pawn_material[side_to_move];
    node_total_material = total_material;
    int* const evals = multi ? multipv_eval_stack : eval_stack;
    const int eval =
        (multi || (use_nn && network_not_ready == 0)) ? evaluate(-mate_score, mate_score) : evaluate_pesto();
    evals[ply] = eval;
    improving = (ply >= 2 && eval >= evals[ply - 2]) ? 1 : 0;

    // Step 6. Razoring: far below alpha near the leaves, the quiescence
    // search decides whether anything can lift the score.
    if constexpr (multi) {
      if (depth <= razor_depth && tt_move == no_move && non_mate(a) && eval + multipv_razor_margin[depth] <= a) {
        if (depth == 1) {
          const int q = quiescence_search(a, b, 0);
          return q > eval + multipv_razor_margin[1] ? q : eval + multipv_razor_margin[1];
        }
        const int t = a - multipv_razor_margin[depth];
        const int q = quiescence_search(t, t + 1, 0);
        if (q <= t) return q;
      }
    } else {
      if (depth <= razor_depth && non_mate(a) && eval + razor_margin_per_depth * depth <= a) {
        const int q = quiescence_search(a, b, 0);
        if (q <= a) return q;
      }
    }

    // Steps 7 to 9 need pieces besides pawns: with pawns alone zugzwang is
    // too common for a null move or a static cut.
    if (own_non_pawn_material > 0) {
      // Step 7. Static null-move pruning: an evaluation far enough above
      // beta returns without a search.
      if constexpr (multi) {
        if (depth <= multipv_beta_pruning_max_depth && non_mate(b) &&
            eval >= b + multipv_beta_margin_per_depth * depth - multipv_beta_improving_bonus * improving)
          return eval;
      } else {
        if (depth < beta_pruning_depth && eval >= b &&
            eval + beta_improving_bonus * improving >= b + beta_margin_per_depth * depth &&
            (tt_move == no_move || is_capture(tt_move)) && non_mate(b) && non_mate(eval))
          return b + (eval - b) / beta_pruning_share;
      }

      // Step 8. Null move: when passing still fails high after a reduced
      // search, so would a real move. Skipped when the table says the
      // reduced search would fail low; a near-mate reply marks a threat.
      if (null_ok == 1 && depth != 1 && eval >= b + (multi ? 0 : null_move_margin) && non_mate(b)) {
        int margin = (eval - b) / (multi ? multipv_null_move_excess_unit : null_move_excess_unit);
        if (margin > null_move_max_excess_step) margin = null_move_max_excess_step;
        const int reduction = multi ? multipv_null_move_base_reduction + depth / null_move_depth_divisor + margin +
                                          (node_total_material >= null_move_material ? 1 : 0)
                                    : null_move_base_reduction + depth / null_move_depth_divisor + margin -
                                          (node_total_material < null_move_material ? null_move_endgame_relief : 0);
        const int null_depth = depth - reduction;
        const bool table_says_no =
            tt_score != no_score && tt_bound == bound_upper && tt_score < b && tt_depth >= null_depth;
        if (!table_says_no) {
          make_null_move();
          const int r =
              null_depth > 0 ? node_search<multi>(-b, -b + 1, null_depth, 0) : quiescence_search(-b, -b + 1, 0);
          unmake_null_move();
          if (stop_search) return a;
          if (-r >= b) {
            if (depth >= null_move_verify_depth && node_total_material < null_move_verify_material) {
              depth -= null_move_verify_reduction;
            } else {
              tt_store(bound_lower, multi ? multipv_age(depth) : search_counter, depth, b, no_move);
              return b;
            }
          } else if (r >= null_move_threat_score) {
            threat = 1;
          }
        }
      }

      // Step 9. Futility: far below alpha the quiescence search answers;
      // nearer, the move loop may prune late and losing moves. The
      // MultiPV search has one flag for both kinds of pruning,
      // late_move_pruning.
      if (non_mate(a)) {
        if (depth <= futility_depth) {
          if (eval + futility_margin_per_depth * depth <= a) return quiescence_search(a, b, 0);
          late_move_pruning = see_pruning = true;
        } else if (!multi && depth <= see_pruning_depth) {
          see_pruning = true;
        }
      }
    }

    // Step 10. ProbCut: a good capture that beats a raised beta in a
    // quiescence search and then in a shallow search makes the node fail
    // high.
    if (depth >= probcut_depth && non_mate(b)) {
      const int rb = multi ? b + multipv_probcut_margin_per_depth * depth -
                                 multipv_probcut_improving_bonus * improving + probcut_margin
                           : b + probcut_margin;
      generate_captures();
      const int first = ply_move_start[ply], last = ply_move_start[ply + 1];
      int tried = 0;
      for (int i = first; i < last && tried < probcut_tries; ++i) {
        pick_move(i, last);
        const packed_move m = move_stack[i].move;
        if (is_promotion(m)) continue;
        if (static_exchange_eval(side_to_move, move_to(m), move_from(m), 0) < rb - eval) continue;
        if (!apply_move(m)) continue;
        ++tried;
        const int q = -quiescence_search(-rb, -rb + 1, 0);
        const int v = (q >= rb && !stop_search) ? -node_search<multi>(-rb, -rb + 1, depth - probcut_reduction, 1) : q;
        undo_move();
        if (stop_search) return a;
        if (v >= rb) return v;
      }
    }
  }

  // Step 11. Without a table move a deep node is searched a ply shallower:
  // the ordering has little to go by.
  if (!checked && tt_move == no_move && depth >= no_table_move_depth) depth -= 1;

  // The previous move: its to-square and the piece on it, for the
  // countermove and continuation-history entries.
  int prev_to = -1, prev_type = piece_empty;
  if (ply > 0 && game_ply > history_start_ply) {
    prev_to = move_to(undo_stack[game_ply - 1].move);
    if (prev_to >= 0 && prev_to < 64) prev_type = square_piece[prev_to];
    if (prev_type > 5) prev_to = -1;
  }

  // Step 12. The move list, with the table move (and the principal
  // variation's move) first.
  generate_moves();
  const int first = ply_move_start[ply], last = ply_move_start[ply + 1];
  int to_pick = first;
  if constexpr (multi) {
    boost_hash_and_pv_moves(tt_move);
    // Nodes on the principal variation or in check skipped step 5; the
    // extension of a pawn reaching the seventh rank reads the material.
    if (pv || checked) {
      compute_material_sums();
      node_total_material = total_material;
    }
  } else {
    to_pick = table_move_to_front(first, last, tt_move);
    follow_principal_variation(first, last);
  }

  int best = -mate_score;
  int bound = bound_upper;
  int n = 0;
  bool any_legal = false;
  const int depth_sq = depth * depth;
  for (int i = first; i < last; ++i) {
    if (i >= to_pick) pick_move(i, last);
    const packed_move m = move_stack[i].move;
    const int score = move_stack[i].score;
    const int from = move_from(m), to = move_to(m);
    const int mover = square_piece[from];
    ++node_count;

    // Step 13. Late-move and exchange pruning of late moves, unless a
    // threat was found. The single-line search needs a move's exchange
    // value only to prune it or to extend a check, so where it does not
    // prune it reads the value after the move, and only for a check.
    int see = 0;
    bool see_known = true;
    if constexpr (multi) {
      if (n > 0 && !threat && late_move_pruning && score <= multipv_late_move_score) {
        if (is_capture(m)) {
          if (static_exchange_eval(side_to_move, to, from, 0) < -multipv_capture_see_margin * depth) {
            ++n;
            continue;
          }
        } else if (n >= (15 * depth_sq + 60) / (10 * (2 - improving))) {
          if (count_rest_when_all_quiet(i, last)) break;
          ++n;
          continue;
        }
      }
      see = static_exchange_eval(side_to_move, to, from, 1);
    } else if (n > 0 && !threat && score <= late_move_score) {
      if (late_move_pruning && !is_capture(m) &&
          n >= (improving ? 2 * depth_sq + late_move_count : depth_sq + late_move_count)) {
        if (count_rest_when_all_quiet(i, last)) break;
        ++n;
        continue;
      }
      // A quiet move's exchange loses at most the mover: one worth no more
      // than the margin is never pruned, and its value is read only where
      // the search needs it.
      if (see_pruning && (is_capture(m) || exchange_value[mover] > quiet_see_margin * depth)) {
        see = static_exchange_eval(side_to_move, to, from, 0);
        if (is_capture(m) ? see < -capture_see_margin * depth_sq : see < -quiet_see_margin * depth) {
          ++n;
          continue;
        }
      } else {
        see_known = false;
      }
    } else {
      see_known = false;
    }
    // Castling and en passant change more squares than the two that
    // exchange_eval_of_move_made puts back: their value is read now.
    if (!see_known && (move_flags(m) & (move_castle | move_en_passant))) {
      see = static_exchange_eval(side_to_move, to, from, 0);
      see_known = true;
    }
    const int mover_side = side_to_move, victim = square_piece[to], victim_colour = square_colour[to];

    const uint64_t next_key = key_after_move(m);
    prefetch_position_entries(next_key);
    if (!apply_move_with_key(m, next_key, checked)) {
      --node_count;
      continue;
    }

    // Step 14. Extensions: recaptures (at pv nodes), pawns reaching the
    // seventh rank and checks that do not lose material.
    any_legal = true;
    int extension = 0;
    if constexpr (multi) {
      extension = multipv_extension(pv, to, see, node_total_material);
    } else {
      if (pv && is_recapture(to)) extension = 1;
      if (!extension && pawn_reached_seventh(to)) extension = 1;
      if (!extension && side_to_move_in_check() &&
          (see_known ? see : exchange_eval_of_move_made(mover_side, from, to, mover, victim, victim_colour)) >= 0)
        extension = 1;
    }

    // Step 15. Principal-variation search: the first move with the full
    // window, the others with a null window, late quiet ones first at a
    // reduced depth (late-move reductions); a move that beats alpha is
    // searched again at full depth, and inside the window with the full
    // window.
    int v;
    if (n == 0) {
      v = -node_search<multi>(-b, -a, depth - 1 + extension, 1);
    } else {
      bool done = false;
      if (depth >= lmr_depth && !extension && !threat && !checked && best >= lmr_min_best && !follow_pv &&
          score <= (multi ? multipv_late_move_score : late_move_score)) {
        int r = (n + 1) / 10 + depth / 5 + lmr_base;
        if constexpr (multi) {
          if (pv || score > max_history * multipv_lmr_history_percent / 100) r = 2 * r / 3;
          const int lines = multipv_lines_reported;
          r += lines <= 1 ? 0 : lines > multipv_lmr_max_line_step ? multipv_lmr_max_line_step : lines - 1;
        } else {
          if (score > 0) r -= score / lmr_history_unit;
          if (pv) r -= 1;
          if (prev_to >= 0 && continuation_history[prev_type][prev_to][mover][to] >= lmr_continuation_score) r -= 1;
        }
        if (r > depth) r = depth;
        if (r < 3) r = lmr_min_reduction;
        v = -node_search<multi>(-a - 1, -a, depth - r, 1);
        if (stop_search) {
          undo_move();
          return best;
        }
        done = v <= a;
      }
      if (!done) {
        v = -node_search<multi>(-a - 1, -a, depth - 1 + extension, 1);
        if (v > a && v < b) v = -node_search<multi>(-b, -a, depth - 1 + extension, 1);
      }
    }
    undo_move();
    if (stop_search) return best;
    ++n;

    // Step 16. A new best move: a quiet one that raises alpha feeds the
    // history and the continuation history; a cut-off also the killers and
    // the countermove, and goes to the table.
    if (v <= best) continue;
    best = v;
    best_move = m;
    if (v <= a) continue;

    const bool quiet = !is_capture(m) && !is_promotion(m);
    if (quiet && !checked) {
      update_history(from, to, depth);
      if (!multi && prev_to >= 0) {
        int& c = continuation_history[prev_type][prev_to][mover][to];
        const int w = continuation_bonus_per_depth * depth < continuation_limit ? continuation_bonus_per_depth * depth
                                                                                : continuation_limit;
        c = c + w - (int)((int64_t)c * w / continuation_limit);
      }
    }
    if (v >= b) {
      if (v >= mate_threshold) {
        mate_killer[ply] = m;
      } else if (quiet && !checked) {
        if (killer_moves[0][ply] != m) {
          killer_moves[1][ply] = killer_moves[0][ply];
          killer_moves[0][ply] = m;
        }
        if (!multi && prev_to >= 0) countermove_table[prev_type][prev_to] = m;
      }
      tt_store(bound_lower, multi ? multipv_age(depth) : search_counter, depth, v, m);
      return v;
    }
    pv_table[ply][ply] = m;
    for (int k = ply + 1; k < pv_length[ply + 1]; ++k) pv_table[ply][k] = pv_table[ply + 1][k];
    pv_length[ply] = pv_length[ply + 1];
    bound = bound_exact;
    a = v;
  }

  // Step 17. Mate or stalemate, and the node's result to the table.
  if (!any_legal) best = checked ? mated_in(ply) : 0;
  tt_store(bound, multi ? multipv_age(depth) : search_counter, depth, best, best_move);
  return best;
}

int search_node(int alpha, int beta, int depth, int null_ok) { return node_search<false>(alpha, beta, depth, null_ok); }

int multipv_search(int alpha, int beta, int depth, int null_ok) {
  return node_search<true>(alpha, beta, depth, null_ok);
}
