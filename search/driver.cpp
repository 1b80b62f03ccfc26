#include "search/driver.h"

#include <cstdio>
#include <cstring>

#include "board/attack.h"
#include "board/makemove.h"
#include "board/movegen.h"
#include "book/book.h"
#include "eval/evaluate.h"
#include "runtime/output.h"
#include "runtime/settings.h"
#include "platform/platform.h"
#include "search/ordering.h"
#include "search/polling.h"
#include "search/search_constants.h"
#include "search/strength.h"
#include "search/thinking.h"
#include "search/time_plan.h"
#include "search/tt.h"

root_move root_moves[root_list_size];
int root_move_count;
packed_move root_result_moves[root_list_size];
int root_result_scores[root_list_size];
int root_in_check;
packed_move current_root_move;
int root_moves_left;

void rebuild_pv_from_tt(int limit) {
  int kept = 0;
  packed_move line[max_ply];
  if (limit > max_ply - 1) limit = max_ply - 1;
  while (kept < limit) {
    int bound, depth;
    packed_move m;
    if (tt_probe(&bound, 1, &depth, &m) == no_score || m == no_move) break;
    const int from = move_from(m), to = move_to(m);
    if (from < 0 || from > 63 || to < 0 || to > 63) break;
    if (square_colour[from] != side_to_move || square_colour[to] == side_to_move) break;
    // The table's word must be one the generator makes here, or apply_move
    // could be handed a move that does not fit the position.
    ply = kept;
    generate_moves();
    bool generated = false;
    for (int i = ply_move_start[ply]; i < ply_move_start[ply + 1]; ++i)
      if (move_stack[i].move == m) {
        generated = true;
        break;
      }
    if (!generated || !apply_move(m)) {
      ply = kept;
      break;
    }
    line[kept++] = m;
  }
  for (int i = kept; i > 0; --i) undo_move();
  ply = 0;
  pv_length[0] = kept;
  for (int i = 0; i < kept; ++i) pv_table[0][i] = line[i];
  for (int i = kept; i < max_ply; ++i) pv_table[0][i] = no_move;
}

void settle_final_line(int limit, packed_move fallback) {
  rebuild_pv_from_tt(limit);
  if (pv_table[0][0] != no_move || root_move_count == 0) return;
  pv_table[0][0] = fallback;
  pv_table[0][1] = no_move;
  pv_length[0] = 1;
}

namespace {

struct completed_iteration {
  int depth, score, length;
  packed_move line[max_ply];
};

// Keeps the iteration's line: the row as the driver leaves it after the
// iteration, or the root search's best move alone when the table's walk
// lost it.
void keep_completed_iteration(completed_iteration* done, int depth, int score, packed_move best) {
  done->depth = depth;
  done->score = score;
  if (pv_table[0][0] != best || pv_length[0] < 1) {
    done->line[0] = best;
    done->length = 1;
    return;
  }
  done->length = pv_length[0] < max_ply ? pv_length[0] : max_ply;
  for (int i = 0; i < done->length; ++i) done->line[i] = pv_table[0][i];
}

}  // namespace

static void build_root_moves() {
  ply = 0;
  ply_move_start[0] = 0;
  generate_moves();
  root_move_count = 0;
  for (int i = ply_move_start[0]; i < ply_move_start[1]; ++i) {
    const packed_move m = move_stack[i].move;
    if (!apply_move(m)) continue;
    undo_move();
    root_result_scores[root_move_count] = 0;
    root_result_moves[root_move_count] = no_move;
    root_moves[root_move_count++] = {m, 0};
  }
}

static void reset_search_state() {
  seldepth = 0;
  node_count = 0;
  iteration_depth = 1;
  std::memset(pv_table, 0, sizeof pv_table);
  age_ordering_state();
  fail_high_count = fail_low_count = 0;
  root_moves_left = 0;
  current_root_move = no_move;
  reset_search_lines();
}

void find_best_move() {
  const int budget = time_budget_ms;
  search_start_ms = (uint32_t)now_ms();
  choose_poll_rhythm(search_mode, budget);

  if (search_mode == search_normal && book_available == 1 && book_miss_count <= 2 &&
      game_ply + history_ply_offset <= 59) {
    const packed_move m = probe_book();
    if (m != no_book_move) {
      pv_table[0][0] = m;
      pv_table[0][1] = no_move;
      pv_length[0] = 1;
      if (protocol_mode == protocol_uci) print_and_log(2, "info string Book move.\n");
      else if (protocol_mode == protocol_xboard) print_and_log(2, "0 0 0 0 (Book move)\n");
      else print_direct("Book move.\n");
      book_miss_count = 0;
      return;
    }
  }

  stop_search = 0;
  stop_time_ms = compute_stop_time(search_start_ms, budget);
  if (protocol_mode == protocol_uci && strength_depth_limit > 0 && max_search_depth > strength_depth_limit)
    max_search_depth = strength_depth_limit;

  reset_search_state();
  build_root_moves();
  if (root_move_count == 0) {
    pv_table[0][0] = pv_table[0][1] = no_move;
    pv_length[0] = 0;
    return;
  }

  lazy_error_sum = 0;
  lazy_error_count = 1;
  search_counter += 1;
  root_in_check = in_check(side_to_move);
  if (protocol_mode == protocol_console && post_thinking) print_direct("ply      nodes  score  pv\n");

  // The last root search that ran to its end inside its window: its
  // iteration, score and line. Its best move is the answer, whatever a
  // later iteration stopped by the clock or input had found so far.
  completed_iteration done = {0, 0, 0, {}};
  int k = 1, fail_highs = 0, half_width = aspiration_window;
  int alpha = -mate_score, beta = mate_score;
  uint32_t last_poll = search_start_ms;
  while (k <= max_search_depth) {
    const uint32_t now = (uint32_t)now_ms();
    if (k >= 2 && (clock_reached(now, stop_time_ms) || node_limit_reached())) {
      stop_search = 1;
      break;
    }
    if ((int32_t)(now - last_poll) >= poll_interval_ms) {
      last_poll = now;
      poll_input_and_clock();
      if (stop_search) break;
    }
    int depth = k;
    if (k < aspiration_start_iteration) {
      alpha = -mate_score;
      beta = mate_score;
    } else {
      depth = k - fail_highs;
      if (depth < 1) depth = 1;
    }
    iteration_depth = k;
    follow_pv = 1;
    const int s = search_root(alpha, beta, depth);
    if (stop_search) break;
    // The root search's own best move, before the table walk replaces the row.
    const packed_move root_best = pv_table[0][0];
    if (k >= aspiration_start_iteration)
      rebuild_pv_from_tt((k < line_rebuild_max_iteration ? k : line_rebuild_max_iteration) + line_rebuild_extra);

    if (s <= alpha || s >= beta) {
      if (s <= alpha) {
        fail_low_count += 1;
        print_search_line(k, s, -1);
        fail_highs = 0;
      } else {
        fail_high_count += 1;
        fail_highs += 1;
        print_search_line(k, s, +1);
      }
      half_width += half_width / 2;
      if (half_width >= full_window_width) {
        alpha = -mate_score;
        beta = mate_score;
      } else {
        alpha = s - half_width;
        beta = s + half_width;
      }
      continue;
    }
    print_search_line(k, s, 0);
    if (root_best != no_move) keep_completed_iteration(&done, k, s, root_best);
    // Soft stops read the live limits: a ponderhit changes the budget, the
    // start time and the mode under the running loop. A fixed move time
    // ("movetime") is used to its end.
    if (k >= soft_stop_iteration && search_mode == search_normal && !current_limits.fixed_time) {
      if (root_move_count == 1) break;
      if (soft_stop_due(time_budget_ms, (uint32_t)now_ms() - search_start_ms)) break;
    }
    if (current_limits.soft_node_limit != 0 && node_count >= current_limits.soft_node_limit) break;
    alpha = s - aspiration_window;
    beta = s + aspiration_window;
    fail_high_count = fail_low_count = 0;
    k += 1;
    fail_highs = 0;
    half_width = aspiration_window;
  }

  if (k > max_search_depth && protocol_mode == protocol_uci && !stop_search &&
      (search_mode == search_pondering || search_mode == search_infinite)) {
    const int mode = search_mode;
    while (!stop_search && search_mode == mode) {
      poll_input_and_clock();
      sleep_one_ms();
    }
  }

  const int limit = k + line_rebuild_extra < final_line_limit ? k + line_rebuild_extra : final_line_limit;
  if (done.depth > 0) {
    // The table's line is the longer one while it starts with the answer.
    rebuild_pv_from_tt(limit);
    if (pv_table[0][0] != done.line[0]) {
      pv_length[0] = done.length;
      for (int i = 0; i < max_ply; ++i) pv_table[0][i] = i < done.length ? done.line[i] : no_move;
    }
    print_answer_line(done.depth, done.score);
  } else if (pv_table[0][0] != no_move) {
    // The first iteration was stopped: the root search left the best move
    // it had searched so far with its line in the row.
    if (pv_length[0] < 1) pv_length[0] = 1;
    for (int i = pv_length[0]; i < max_ply; ++i) pv_table[0][i] = no_move;
  } else {
    // No root move came back (no iteration allowed, or stopped during the
    // first move): the table's line, else the move the root search had
    // taken up first (its ordering's choice), else the first legal move.
    settle_final_line(limit, current_root_move != no_move ? current_root_move : root_moves[0].move);
  }

  if (protocol_mode == protocol_uci && weakness > 0 && root_move_count >= 2)
    choose_weakened_move(root_result_moves, root_result_scores, root_move_count);
}

packed_move find_hint_move() {
  const search_limits saved = current_limits;
  time_budget_ms = 1000;
  max_search_depth = max_depth;
  current_limits.fixed_time = 0;
  search_mode = search_normal;
  post_thinking = 0;
  find_best_move();
  post_thinking = 1;
  current_limits = saved;
  search_mode = search_idle;
  return pv_table[0][0];
}
