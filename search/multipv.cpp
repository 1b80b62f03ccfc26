// The MultiPV driver and its root search. The root search does not cut off
// at beta and re-searches every move that beats the window's lower bound,
// so that each reported move gets an exact score; below the root the
// MultiPV node search runs. No book, no strength limits, no soft time limit
// and no move overhead: the search runs until its budget is spent, "stop"
// arrives or the depth limit is reached.
#include "search/multipv.h"

#include <cstdio>
#include <cstring>

#include "board/makemove.h"
#include "board/movegen.h"
#include "board/movetext.h"
#include "eval/evaluate.h"
#include "platform/platform.h"
#include "runtime/output.h"
#include "runtime/settings.h"
#include "search/driver.h"
#include "search/move_picking.h"
#include "search/ordering.h"
#include "search/polling.h"
#include "search/search.h"
#include "search/search_constants.h"
#include "search/thinking.h"
#include "search/time_plan.h"
#include "search/tt.h"

multipv_result multipv_results[multipv_record_slots];
int multipv_result_count;
int multipv_lines;

namespace {

// Line 1 of the last report, the answer when a later iteration is stopped;
// lines_reported tells whether the running search has reported any.
packed_move reported_line[max_ply + 1];
int reported_length;
bool lines_reported;

void record_line(const multipv_result& r) {
  pv_length[0] = r.pv_length;
  for (int i = 0; i < r.pv_length; ++i) pv_table[0][i] = r.pv[i];
  for (int i = r.pv_length; i < max_ply; ++i) pv_table[0][i] = no_move;
}

void keep_reported_line() {
  reported_length = pv_length[0] < max_ply ? pv_length[0] : max_ply;
  for (int i = 0; i < reported_length; ++i) reported_line[i] = pv_table[0][i];
}

void restore_reported_line() {
  pv_length[0] = reported_length;
  for (int i = 0; i < reported_length; ++i) pv_table[0][i] = reported_line[i];
  for (int i = reported_length; i < max_ply; ++i) pv_table[0][i] = no_move;
}

// The number of legal moves of the root position; first is the first of
// them (no_move when none).
int count_legal_root_moves(packed_move* first) {
  ply = 0;
  ply_move_start[0] = 0;
  generate_moves();
  int legal = 0;
  *first = no_move;
  for (int i = ply_move_start[0]; i < ply_move_start[1]; ++i) {
    const packed_move m = move_stack[i].move;
    if (!apply_move(m)) continue;
    undo_move();
    if (legal++ == 0) *first = m;
  }
  return legal;
}

// Reports the first lines of the sorted records, one info line each.
void report_lines(int depth) {
  const int n = multipv_lines < multipv_result_count ? multipv_lines : multipv_result_count;
  for (int k = 1; k <= n; ++k) {
    multipv_lines_reported = k;
    record_line(multipv_results[k - 1]);
    print_multipv_line(depth, k, multipv_results[k - 1].score);
  }
  if (n > 0) {
    record_line(multipv_results[0]);
    keep_reported_line();
    lines_reported = true;
  }
}

}  // namespace

void multipv_input_and_clock() {
  poll_input_and_clock();
  if (!stop_search && node_count > 0 && clock_reached((uint32_t)now_ms(), stop_time_ms)) stop_search = 1;
}

void sort_multipv_results() {
  for (int i = 0; i + 1 < multipv_result_count; ++i)
    for (int j = i + 1; j < multipv_result_count; ++j)
      if (multipv_results[j].score > multipv_results[i].score) {
        const multipv_result t = multipv_results[i];
        multipv_results[i] = multipv_results[j];
        multipv_results[j] = t;
      }
}

int multipv_root_search(int alpha, int beta, int depth) {
  if (ply > seldepth) seldepth = ply;
  if (((uint32_t)node_count & (uint32_t)node_check_mask) == 0) multipv_input_and_clock();
  if (stop_search) return 0;
  pv_length[ply] = ply;
  int tt_bound, tt_depth;
  packed_move tt_move = no_move;
  tt_probe(&tt_bound, depth, &tt_depth, &tt_move);

  generate_moves();
  boost_hash_and_pv_moves(tt_move);
  const int first = ply_move_start[ply], last = ply_move_start[ply + 1];
  // The lines of the previous root search come first, in their last order.
  if (depth >= 2 && first < last && multipv_result_count > 0)
    for (int i = first; i < last; ++i)
      for (int r = 0; r < multipv_result_count; ++r)
        if (multipv_results[r].move == move_stack[i].move) {
          move_stack[i].score = 25000000 - 100000 * r;
          break;
        }
  multipv_result_count = 0;
  std::memset(multipv_results, 0, sizeof multipv_results);
  if (first == last) return alpha;

  int best = alpha;
  int legal = 0;
  for (int i = first; i < last; ++i) {
    // Best-first; a negative score never displaces the move in place.
    int pick = i, pick_score = move_stack[i].score < -1 ? -1 : move_stack[i].score;
    for (int j = i + 1; j < last; ++j)
      if (move_stack[j].score > pick_score) {
        pick_score = move_stack[j].score;
        pick = j;
      }
    if (pick != i) {
      const scored_move t = move_stack[i];
      move_stack[i] = move_stack[pick];
      move_stack[pick] = t;
    }
    const packed_move m = move_stack[i].move;
    if (!apply_move(m)) continue;
    ++node_count;
    // Until a line is reported, the first move the search takes up is the
    // answer should it be stopped before a move comes back.
    if (!lines_reported && legal == 0) reported_line[0] = m;
    char text[move_text_size];
    print_direct("info depth %d currmove %s currmovenumber %d\n", depth, format_move_text(m, text), legal + 1);
    std::fflush(stdout);

    int v;
    if (legal == 0) {
      v = -multipv_search(-beta, -best, depth - 1, 1);
    } else {
      // Every move that beats the window's lower bound is searched again
      // with the full window, so that each line gets an exact score.
      const int g = multipv_lines < 2 ? best : alpha;
      v = -multipv_search(-g - 1, -g, depth - 1, 1);
      if (!stop_search && v > g && v < beta) v = -multipv_search(-beta, -g, depth - 1, 1);
    }
    undo_move();
    if (stop_search) return 0;

    if (v > -mate_score && multipv_result_count < multipv_record_slots) {
      pv_table[0][0] = m;
      for (int k = 1; k < pv_length[1]; ++k) pv_table[0][k] = pv_table[1][k];
      pv_length[0] = pv_length[1];
      multipv_result& r = multipv_results[multipv_result_count++];
      r.move = m;
      r.score = v;
      r.pv_length = pv_length[0] < max_ply ? pv_length[0] : max_ply;
      for (int k = 0; k < r.pv_length; ++k) r.pv[k] = pv_table[0][k];
    }
    if (v > best) {
      best = v;
      if (v >= beta && multipv_lines < 2) break;
    }
    ++legal;
  }
  sort_multipv_results();
  return multipv_result_count > 0 ? multipv_results[0].score : best;
}

void multipv_iterate() {
  stop_search = 0;
  search_start_ms = (uint32_t)now_ms();
  stop_time_ms = multipv_stop_time(search_start_ms, time_budget_ms);
  seldepth = 0;
  node_count = 0;
  iteration_depth = 1;
  // The quiescence search polls with the node search's rhythm.
  node_check_mask = multipv_node_check_mask;
  fit_poll_rhythm_to_node_limit();
  std::memset(pv_table, 0, sizeof pv_table);
  age_ordering_state();
  lazy_error_sum = 0;
  lazy_error_count = 1;
  multipv_result_count = 0;

  packed_move first_move;
  const int legal = count_legal_root_moves(&first_move);
  multipv_lines = multipv_setting < legal ? multipv_setting : legal;
  if (legal == 0) {
    pv_table[0][0] = pv_table[0][1] = no_move;
    pv_length[0] = 0;
    return;
  }
  // Until the search takes up a move the answer is the first legal one.
  reported_line[0] = first_move;
  reported_length = 1;
  lines_reported = false;

  int low = -mate_score, high = mate_score;
  uint32_t last_test = search_start_ms;
  bool finished = false;
  for (int d = 1;; ++d) {
    if (d > max_search_depth) {
      finished = true;
      break;
    }
    if (d >= 2 && node_limit_reached()) {
      stop_search = 1;
      break;
    }
    const uint32_t now = (uint32_t)now_ms();
    if ((int32_t)(now - last_test) >= multipv_poll_interval_ms) {
      last_test = now;
      multipv_input_and_clock();
      if (stop_search) break;
    }
    iteration_depth = d;
    follow_pv = 1;
    int alpha = d < multipv_aspiration_iteration ? -mate_score : low;
    int beta = d < multipv_aspiration_iteration ? mate_score : high;
    int v = multipv_root_search(alpha, beta, d);
    if (stop_search) break;
    if (d >= multipv_aspiration_iteration) {
      int low_width = multipv_aspiration_window, high_width = multipv_aspiration_window;
      for (;;) {
        if (v <= alpha) {
          alpha = v - 2 * low_width;
          low_width *= 2;
        } else if (v >= beta) {
          beta = v + 2 * high_width;
          high_width *= 2;
        } else {
          break;
        }
        v = multipv_root_search(alpha, beta, d);
        if (stop_search) break;
      }
      if (stop_search) break;
    }
    report_lines(d);
    const int n = multipv_lines < multipv_result_count ? multipv_lines : multipv_result_count;
    high = (n > 0 ? multipv_results[0].score : v) + multipv_aspiration_window;
    low = (n > 0 ? multipv_results[n - 1].score : v) - multipv_aspiration_window;
  }
  restore_reported_line();

  if (finished && search_mode == search_infinite) {
    while (!stop_search) {
      multipv_input_and_clock();
      sleep_one_ms();
    }
  }
}

void settle_multipv_answer() {
  // An iteration ran to its end: its line 1 stays the answer, whatever a
  // stopped later iteration had found.
  if (lines_reported) return;
  sort_multipv_results();
  if (multipv_result_count == 0) return;
  const multipv_result& r = multipv_results[0];
  record_line(r);
  pv_table[0][1] = r.pv_length >= 2 ? r.pv[1] : no_move;
}
