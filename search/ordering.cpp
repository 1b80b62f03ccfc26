#include "search/ordering.h"

#include <cstring>

int max_history;
int continuation_history[6][64][6][64];
packed_move pv_table[ply_table_size][ply_table_size];
int pv_length[ply_table_size];

void age_ordering_state() {
  for (auto& row : history_scores)
    for (int& h : row) h /= 8;
  max_history = 0;
  std::memset(mate_killer, 0, sizeof mate_killer);
  std::memset(killer_moves, 0, sizeof killer_moves);
}
