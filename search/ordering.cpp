/*
 * Defines arrays the searches share and clears them on three scales. Aging shrinks the history and
 * drops the killers but leaves the countermoves and continuation history, which clear_move_memory
 * wipes and the full reset clears through it. None of the three touches pv_table or pv_length.
 */
#include "search/ordering.h"

#include <cstring>

#include "eval/evaluate.h"

int max_history;
int continuation_history[6][64][6][64];
packed_move pv_table[ply_table_size][ply_table_size];
int pv_length[ply_table_size];
int eval_stack[max_ply];
int multipv_eval_stack[max_ply];

void age_ordering_state() {
  // Division truncates toward zero: 100 becomes 12, and entries from -7 to 7 vanish.
  for (auto& row : history_scores)
    for (int& h : row) h /= 8;
  max_history = 0;
  std::memset(mate_killer, 0, sizeof mate_killer);
  std::memset(killer_moves, 0, sizeof killer_moves);
}

void clear_move_memory() {
  std::memset(countermove_table, 0, sizeof countermove_table);
  std::memset(continuation_history, 0, sizeof continuation_history);
}

void reset_learned_search_state() {
  std::memset(history_scores, 0, sizeof history_scores);
  max_history = 0;
  std::memset(killer_moves, 0, sizeof killer_moves);
  std::memset(mate_killer, 0, sizeof mate_killer);
  clear_move_memory();
  std::memset(eval_stack, 0, sizeof eval_stack);
  std::memset(multipv_eval_stack, 0, sizeof multipv_eval_stack);
  lazy_margin = initial_lazy_margin;
  lazy_error_sum = 0;
  lazy_error_count = 1;
}
