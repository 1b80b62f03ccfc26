#include "search/ordering.h"

#include <cstring>

int max_history;
int continuation_history[6][64][6][64];
packed_move pv_table[256][256];
int pv_length[256];

void age_ordering_state() {
  for (auto& row : history_scores)
    for (int& h : row) h /= 8;
  max_history = 0;
  std::memset(mate_killer, 0, sizeof mate_killer);
  std::memset(killer_moves, 0, sizeof killer_moves);
}
