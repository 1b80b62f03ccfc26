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
#include "book/bitbases.h"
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
#include "search/tt.h"

int eval_stack[192];
int multipv_eval_stack[192];
int multipv_lines_reported = 1;

namespace {

struct null_move_state {
  int side, other, ep, fifty;
  uint64_t key;
};
null_move_state null_saved[max_ply + 1];

inline bool is_capture(packed_move m) { return move_flags(m) & move_capture; }
inline bool is_promotion(packed_move m) { return move_flags(m) & move_promotion; }

// The move just made and the one before it both captured, on the same
// square, and the new victim is worth less than 51 more than the old one.
inline bool is_recapture(int to) {
  if (game_ply - 2 < history_start_ply) return false;
  const undo_record& now = undo_stack[game_ply - 1];
  const undo_record& before = undo_stack[game_ply - 2];
  return now.captured != piece_empty && before.captured != piece_empty && move_to(before.move) == to &&
         piece_value[now.captured] - piece_value[before.captured] < 51;
}

// The move just made put a pawn on its seventh rank.
inline bool pawn_reached_seventh(int to) {
  return square_piece[to] == piece_pawn && (square_row(to) == 1 || square_row(to) == 6);
}

// The MultiPV search's extension of the move just made, by the number of
// lines the driver reported last: with one line checks, pawns reaching the
// seventh rank in the endgame and (at pv nodes) recaptures; with two only
// checks whose fast exchange value holds; with more nothing.
inline int multipv_extension(bool pv, int to, int fast_see) {
  const int lines = multipv_lines_reported;
  if (lines == 2) return fast_see >= 0 && in_check(side_to_move);
  if (lines != 1) return 0;
  if (in_check(side_to_move) && (pv || fast_see >= 0)) return 1;
  if (total_material <= 3835 && pawn_reached_seventh(to)) return 1;
  return pv && is_recapture(to);
}

// Margins of the MultiPV search's razoring, by depth 1 to 3.
constexpr int razor_margin[4] = {0, 200, 400, 800};

// The table age of the MultiPV search's stores: the game ply plus the depth.
inline int multipv_age(int depth) { return game_ply + history_ply_offset + depth; }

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
  if constexpr (multi) {
    if (((uint32_t)node_count & 0xFFF) == 0) multipv_input_and_clock();
    if (stop_search) return 0;
  } else {
    if (((uint32_t)node_count & (uint32_t)node_check_mask) == 0) poll_input_and_clock();
    if (stop_search) return ply - 10000;
  }

  int a = alpha > ply - 10000 ? alpha : ply - 10000;
  const int b = beta < 10001 - ply ? beta : 10001 - ply;
  if (a >= b) return a;
  if (has_repetition()) return 0;
  if (ply >= max_ply) return evaluate(-10000, 10000);
  const bool pv = beta - alpha > 1;

  int tt_bound = 0, tt_depth = -128;
  packed_move tt_move = no_move;
  const int tt_score = tt_probe(&tt_bound, depth, &tt_depth, &tt_move);
  if (tt_score != no_score) {
    if (tt_bound == bound_exact && !pv) return tt_score;
    if (tt_bound == bound_upper && tt_score <= a) return a;
    if (tt_bound == bound_lower && tt_score >= b) return b;
  }

  if (bitbases_loaded) {
    int men = 2;
    for (int c = 0; c < 2; ++c)
      for (int t = 0; t < 5; ++t) men += piece_count[c][t];
    const bool probe = multi ? men <= bitbase_max_men && (depth > 4 || men <= 4) &&
                                   (ply >= 2 * iteration_depth / 3 || fifty_counter == 0)
                             : men <= bitbase_max_men && (depth > 2 || men <= 4) && (ply >= 8 || fifty_counter == 0);
    if (probe) {
      int v;
      if (probe_bitbases(&v)) {
        if (v >= mate_threshold) v = 10000 - ply;
        else if (v <= -mate_threshold) v = ply - 10000;
        return v > 0 ? v - ply : v < 0 ? v + ply : 0;
      }
    }
  }

  const bool checked = in_check(side_to_move);
  int improving = 0, threat = 0;
  bool late_move_pruning = false, see_pruning = false;

  if (!pv && !checked) {
    compute_material_sums();
    int* const evals = multi ? multipv_eval_stack : eval_stack;
    const int eval =
        (multi || (use_nn && network_not_ready == 0)) ? evaluate(-10000, 10000) : evaluate_pesto();
    evals[ply] = eval;
    improving = (ply >= 2 && eval >= evals[ply - 2]) ? 1 : 0;

    if constexpr (multi) {
      if (depth <= 3 && tt_move == no_move && non_mate(a) && eval + razor_margin[depth] <= a) {
        if (depth == 1) {
          const int q = quiescence_search(a, b, 0);
          return q > eval + 200 ? q : eval + 200;
        }
        const int t = a - razor_margin[depth];
        const int q = quiescence_search(t, t + 1, 0);
        if (q <= t) return q;
      }
    } else {
      if (depth <= 3 && non_mate(a) && eval + 100 * depth <= a) {
        const int q = quiescence_search(a, b, 0);
        if (q <= a) return q;
      }
    }

    if (non_pawn_material[side_to_move] > 0) {
      if constexpr (multi) {
        if (depth <= 8 && non_mate(b) && eval >= b + 90 * depth - 20 * improving) return eval;
      } else {
        if (depth < 16 && eval >= b && eval + 150 * improving >= b + 100 * depth &&
            (tt_move == no_move || is_capture(tt_move)) && non_mate(b) && non_mate(eval))
          return b + (eval - b) / 3;
      }

      if (null_ok == 1 && depth != 1 && eval >= b + (multi ? 0 : 60) && non_mate(b)) {
        int margin = (eval - b) / (multi ? 200 : 285);
        if (margin > 3) margin = 3;
        const int reduction = multi ? 3 + depth / 5 + margin + (total_material >= 3836 ? 1 : 0)
                                    : 5 + depth / 5 + margin - (total_material < 3836 ? 2 : 0);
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
            if (depth >= 12 && total_material < 2931) {
              depth -= 5;
            } else {
              tt_store(bound_lower, multi ? multipv_age(depth) : search_counter, depth, b, no_move);
              return b;
            }
          } else if (r >= 9900) {
            threat = 1;
          }
        }
      }

      // The MultiPV search has one flag for both kinds of pruning,
      // late_move_pruning, on up to depth 8.
      if (non_mate(a)) {
        if (depth <= 8) {
          if (eval + 175 * depth <= a) return quiescence_search(a, b, 0);
          late_move_pruning = see_pruning = true;
        } else if (!multi && depth <= 10) {
          see_pruning = true;
        }
      }
    }

    if (depth >= 5 && non_mate(b)) {
      const int rb = multi ? b + 3 * depth - 20 * improving + 85 : b + 85;
      generate_captures();
      const int first = ply_move_start[ply], last = ply_move_start[ply + 1];
      int tried = 0;
      for (int i = first; i < last && tried < 4; ++i) {
        pick_move(i, last);
        const packed_move m = move_stack[i].move;
        if (is_promotion(m)) continue;
        if (static_exchange_eval(side_to_move, move_to(m), move_from(m), 0) < rb - eval) continue;
        if (!apply_move(m)) continue;
        ++tried;
        const int q = -quiescence_search(-rb, -rb + 1, 0);
        const int v = (q >= rb && !stop_search) ? -node_search<multi>(-rb, -rb + 1, depth - 4, 1) : q;
        undo_move();
        if (stop_search) return a;
        if (v >= rb) return v;
      }
    }
  }

  if (!checked && tt_move == no_move && depth >= 6) depth -= 1;

  // The previous move: its to-square and the piece on it, for the
  // countermove and continuation-history entries.
  int prev_to = -1, prev_type = piece_empty;
  if (ply > 0 && game_ply > history_start_ply) {
    prev_to = move_to(undo_stack[game_ply - 1].move);
    if (prev_to >= 0 && prev_to < 64) prev_type = square_piece[prev_to];
    if (prev_type > 5) prev_to = -1;
  }

  generate_moves();
  const int first = ply_move_start[ply], last = ply_move_start[ply + 1];
  if constexpr (multi) {
    boost_hash_and_pv_moves(tt_move);
  } else {
    boost_table_move(first, last, tt_move);
    follow_principal_variation(first, last);
  }

  int best = -10000;
  int bound = bound_upper;
  int n = 0;
  bool any_legal = false;
  const int depth_sq = depth * depth;
  for (int i = first; i < last; ++i) {
    pick_move(i, last);
    const packed_move m = move_stack[i].move;
    const int score = move_stack[i].score;
    const int from = move_from(m), to = move_to(m);
    const int mover = square_piece[from];
    ++node_count;
    prefetch_position_entries(key_after_move(m));

    int see;
    if constexpr (multi) {
      if (n > 0 && !threat && late_move_pruning && score <= 1499999) {
        if (is_capture(m)) {
          if (static_exchange_eval(side_to_move, to, from, 0) < -100 * depth) {
            ++n;
            continue;
          }
        } else if (n >= (15 * depth_sq + 60) / (10 * (2 - improving))) {
          ++n;
          continue;
        }
      }
      see = static_exchange_eval(side_to_move, to, from, 1);
    } else if (n > 0 && !threat && score <= 2000000) {
      if (late_move_pruning && !is_capture(m) && n >= (improving ? 2 * depth_sq + 2 : depth_sq + 2)) {
        ++n;
        continue;
      }
      see = static_exchange_eval(side_to_move, to, from, 0);
      if (see_pruning && (is_capture(m) ? see < -20 * depth_sq : see < -64 * depth)) {
        ++n;
        continue;
      }
    } else {
      see = static_exchange_eval(side_to_move, to, from, 0);
    }

    if (!apply_move(m)) {
      --node_count;
      continue;
    }

    any_legal = true;
    int extension = 0;
    if constexpr (multi) {
      extension = multipv_extension(pv, to, see);
    } else {
      if (pv && is_recapture(to)) extension = 1;
      if (!extension && pawn_reached_seventh(to)) extension = 1;
      if (!extension && see >= 0 && in_check(side_to_move)) extension = 1;
    }

    int v;
    if (n == 0) {
      v = -node_search<multi>(-b, -a, depth - 1 + extension, 1);
    } else {
      bool done = false;
      if (depth >= 2 && !extension && !threat && !checked && best >= -9899 && !follow_pv &&
          score <= (multi ? 1499999 : 2000000)) {
        int r = (n + 1) / 10 + depth / 5 + 2;
        if constexpr (multi) {
          if (pv || score > max_history * 75 / 100) r = 2 * r / 3;
          const int lines = multipv_lines_reported;
          r += lines <= 1 ? 0 : lines >= 4 ? 3 : lines - 1;
        } else {
          if (score > 0) r -= score / 500000;
          if (pv) r -= 1;
          if (prev_to >= 0 && continuation_history[prev_type][prev_to][mover][to] >= 20001) r -= 1;
        }
        if (r > depth) r = depth;
        if (r < 3) r = 2;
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

    if (v <= best) continue;
    best = v;
    best_move = m;
    if (v <= a) continue;

    const bool quiet = !is_capture(m) && !is_promotion(m);
    if (quiet && !checked) {
      update_history(from, to, depth);
      if (!multi && prev_to >= 0) {
        int& c = continuation_history[prev_type][prev_to][mover][to];
        const int w = 100 * depth < 50000 ? 100 * depth : 50000;
        c = c + w - (int)((int64_t)c * w / 50000);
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

  if (fifty_counter > 99) return 0;
  if (!any_legal) best = checked ? ply - 10000 : 0;
  tt_store(bound, multi ? multipv_age(depth) : search_counter, depth, best, best_move);
  return best;
}

int search_node(int alpha, int beta, int depth, int null_ok) { return node_search<false>(alpha, beta, depth, null_ok); }

int multipv_search(int alpha, int beta, int depth, int null_ok) {
  return node_search<true>(alpha, beta, depth, null_ok);
}
