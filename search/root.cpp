// The root search of the single-line driver: the prepared list of legal
// root moves, ordered afresh at every pass, each searched by the node search.
#include <cstdint>
#include <cstdio>

#include "board/attack.h"
#include "board/makemove.h"
#include "board/movegen.h"
#include "board/movetext.h"
#include "board/see.h"
#include "runtime/output.h"
#include "runtime/settings.h"
#include "search/driver.h"
#include "search/move_picking.h"
#include "search/ordering.h"
#include "search/polling.h"
#include "search/search.h"
#include "search/search_constants.h"
#include "search/tt.h"

// Must run before the move is made, since it reads both squares from the board. The first matching
// class decides, so a capture never reaches the killer tests.
static int root_order_score(packed_move m) {
  const int from = move_from(m), to = move_to(m);
  if (move_flags(m) & move_promotion) {
    static const int promotion_score[5] = {0, 2100000, 2200000, 2300000, 4000000};
    const int p = move_promotion_piece(m);
    return promotion_score[p >= 1 && p <= 4 ? p : 4];
  }
  const int victim = square_piece[to], mover = square_piece[from];
  if (victim != piece_empty) {
    // Lands below late_move_score, so a risky capture stays open to the root's reductions.
    if (is_risky_capture(m)) return 1000000 + piece_value[victim] - piece_value[mover];
    // The victim's index outweighs the mover's: victim 4 taken by mover 5 gives 3000059, victim 3
    // by mover 0 only 3000048.
    return 3000000 + 16 * victim - mover;
  }
  const uint32_t squares = m & 0xffff;
  if (squares == (mate_killer[0] & 0xffff)) return 5000000;
  if (squares == (killer_moves[0][0] & 0xffff)) return 2900000;
  if (squares == (killer_moves[1][0] & 0xffff)) return 2500000;
  int score = history_scores[from][to];
  if (game_ply > history_start_ply) {
    const int t = move_to(undo_stack[game_ply - 1].move);
    if (t >= 0 && t < 64 && square_piece[t] < 6) score += continuation_history[square_piece[t]][t][mover][to];
  }
  return score;
}

// The returned best may lie outside the window. With stop_search set it comes from an unfinished
// pass, and nothing was stored for that pass.
int search_root(int alpha, int beta, int d) {
  if (ply > seldepth) seldepth = ply;
  int best = -mate_score;
  packed_move best_move = no_move;
  int bound = bound_upper;
  if (((uint32_t)node_count & (uint32_t)node_check_mask) == 0) poll_input_and_clock();
  if (stop_search) return 0;
  pv_length[0] = 0;

  int tt_bound, tt_depth;
  packed_move tt_move = no_move;
  // Only the table's move is used, for ordering; its score never cuts here, so the root moves are
  // still searched.
  tt_probe(&tt_bound, d, &tt_depth, &tt_move);

  bool boosted = false;
  for (int j = 0; j < root_move_count; ++j) {
    const packed_move m = root_moves[j].move;
    int score = root_order_score(m);
    // A positive score left by an earlier pass lifts the move: 700 adds 3500000, which puts even a
    // quiet move ahead of the captures and beyond late_move_score.
    if (root_moves[j].score >= 1 && root_moves[j].score < mate_score) score += 5000 * root_moves[j].score;
    if (!boosted && tt_move && m == tt_move) {
      score += 20000000;
      boosted = true;
    }
    move_stack[j] = {m, score};
  }
  ply_move_start[0] = 0;
  // Ply 1 starts its move list here, behind the root's own entries.
  ply_move_start[1] = root_move_count;
  // Following the old line makes sense only if its first move is still in the root list.
  if (follow_pv) {
    follow_pv = 0;
    for (int j = 0; j < root_move_count; ++j)
      if (root_moves[j].move == pv_table[0][0]) {
        follow_pv = 1;
        break;
      }
  }

  // The game move before the root, for the recapture extension.
  const bool has_previous = game_ply > history_start_ply;
  // Copied before the loop, because once a root move is made the same index holds that move.
  const undo_record previous = has_previous ? undo_stack[game_ply - 1] : undo_record{};

  int searched = 0;
  for (int j = 0; j < root_move_count; ++j) {
    // Selection sort one step at a time; the strict comparison lets the earlier of two equal
    // scores win.
    int pick = j, pick_score = -no_score;
    for (int k = j; k < root_move_count; ++k)
      if (move_stack[k].score > pick_score) {
        pick_score = move_stack[k].score;
        pick = k;
      }
    if (pick != j) {
      const scored_move t = move_stack[j];
      move_stack[j] = move_stack[pick];
      move_stack[pick] = t;
    }
    const packed_move m = move_stack[j].move;
    const int score = move_stack[j].score;
    const int from = move_from(m), to = move_to(m);
    // Computed while the moving piece still stands on its from square; the check extension uses it
    // after the move.
    const int see = static_exchange_eval(side_to_move, to, from, 0);
    if (!apply_move(m)) continue;
    ++node_count;
    const int number = searched + 1;
    if (protocol_mode == protocol_uci && search_mode == search_infinite) {
      char text[move_text_size];
      print_direct("info depth %d currmove %s currmovenumber %d\n", d, format_move_text(m, text), number);
    }
    root_moves_left = root_move_count - number;
    current_root_move = m;

    // At most one ply is added, as the cases exclude each other. The side to move has already
    // changed, so in_check asks whether this move gives check.
    int extension = 0;
    const undo_record& now = undo_stack[game_ply - 1];
    if (now.captured != piece_empty && has_previous && previous.captured != piece_empty &&
        move_to(previous.move) == to &&
        piece_value[now.captured] - piece_value[previous.captured] < recapture_value_gap)
      extension = 1;
    else if (square_piece[to] == piece_pawn && (square_row(to) == 1 || square_row(to) == 6)) extension = 1;
    else if (see >= 0 && in_check(side_to_move)) extension = 1;

    int v;
    if (searched == 0) {
      v = -search_node(-beta, -alpha, d - 1 + extension, 1);
    } else {
      bool done = false;
      if (searched >= lmr_root_moves && d >= lmr_depth && !extension && !root_in_check && best >= lmr_min_best &&
          !follow_pv && score <= late_move_score) {
        // Move 40 at depth 20 with score 500000: 4 + 4 + 2 = 10, less 1 is 9, two thirds is 6, so
        // depth 14 instead of 19. The floor of 2 is still one ply shallower than the unreduced d -
        // 1.
        int r = number / 10 + d / 5 + lmr_base;
        if (score > 0) r -= score / lmr_history_unit;
        r = (2 * r) / 3;
        if (r > d) r = d;
        if (r < 3) r = lmr_min_reduction;
        v = -search_node(-alpha - 1, -alpha, d - r, 1);
        done = stop_search || v <= alpha;
      }
      if (!done) {
        // A null window at full depth first; only a score strictly inside the window needs the
        // second, open search for its exact value.
        v = -search_node(-alpha - 1, -alpha, d - 1 + extension, 1);
        if (!stop_search && v > alpha && v < beta) v = -search_node(-beta, -alpha, d - 1 + extension, 1);
      }
    }
    // Undone before the stop test, so the board is back at the root position on either path; a
    // stopped move's v is dropped.
    undo_move();
    if (stop_search) return best;
    ++searched;
    // Clears the old ordering score; only a move that raises alpha below gets a new one for the
    // next pass.
    for (int k = 0; k < root_move_count; ++k)
      if (root_moves[k].move == m) {
        root_moves[k].score = 0;
        break;
      }
    if (protocol_mode == protocol_uci) {
      root_result_moves[j] = m;
      root_result_scores[j] = v;
    }

    if (v <= best) continue;
    best = v;
    best_move = m;
    // A score above best but not above alpha still supplies the table's move, under an upper
    // bound.
    if (v <= alpha) continue;
    for (int k = 0; k < root_move_count; ++k)
      if (root_moves[k].move == m) {
        root_moves[k].score = v;
        break;
      }
    const bool quiet = !(move_flags(m) & (move_capture | move_promotion));
    if (quiet && !root_in_check) {
      update_history(from, to, d);
    }
    if (v >= beta) {
      // A mate cutoff leaves the ordinary killers alone. Otherwise the inequality test keeps one
      // move from filling both slots.
      if (v >= mate_threshold) {
        mate_killer[0] = m;
      } else if (quiet && !root_in_check && killer_moves[0][0] != m) {
        killer_moves[1][0] = killer_moves[0][0];
        killer_moves[0][0] = m;
      }
      tt_store(bound_lower, search_counter, d, v, m);
      // Leaves before the line is copied, so pv_table[0] does not show the move that failed high.
      return v;
    }
    pv_table[0][0] = m;
    // pv_length holds an end index, not a count: with pv_length[1] at 4, entries 1 to 3 are copied
    // behind the root move.
    for (int k = 1; k < pv_length[1]; ++k) pv_table[0][k] = pv_table[1][k];
    pv_length[0] = pv_length[1];
    bound = bound_exact;
    alpha = v;
  }
  tt_store(bound, search_counter, d, best, best_move);
  return best;
}
