#include "search/time_plan.h"

#include "runtime/settings.h"
#include "search/control.h"

namespace {

// A poll rhythm for budgets below budget_below ms: input and clock every
// node_mask + 1 nodes, and between iterations every interval_ms.
struct poll_rhythm {
  int budget_below;
  int node_mask;
  int interval_ms;
};

// A normal search, by its budget; every other search polls at idle_rhythm.
constexpr poll_rhythm normal_rhythms[] = {
    {51, 0x7FF, 2}, {201, 0xFFF, 5}, {2001, 0x3FFF, 15}, {10001, 0x7FFF, 30}, {0, 0xFFFF, 45},
};
constexpr poll_rhythm idle_rhythm = {0, 0x3FF, 3};
// A search turned normal by "ponderhit", by the ponder search's budget.
constexpr poll_rhythm ponderhit_rhythms[] = {
    {101, 0x7FF, 2},
    {501, 0xFFF, 5},
    {2001, 0x3FFF, 10},
    {0, 0x7FFF, 20},
};

// The rows end with one whose budget_below is 0: the rhythm of every
// larger budget.
template <int n>
void use_rhythm(const poll_rhythm (&rows)[n], int budget) {
  int i = 0;
  while (i + 1 < n && budget >= rows[i].budget_below) ++i;
  node_check_mask = rows[i].node_mask;
  poll_interval_ms = rows[i].interval_ms;
}

int clamp_budget(long long budget) {
  if (budget < 1) budget = 1;
  if (budget > no_time_limit) budget = no_time_limit;
  return (int)budget;
}

}  // namespace

long long clock_budget_cap(long long budget, long long remaining_ms) {
  long long margin = remaining_ms / 20;
  if (margin < 5) margin = 5;
  const long long cap = remaining_ms - move_overhead_ms - margin;
  return budget > cap ? cap : budget;
}

int uci_clock_budget(int own_ms, int increment_ms, int moves_to_go) {
  // In 64 bits: any "movestogo" up to the largest 32-bit value divides.
  const long long moves = moves_to_go > 0 ? moves_to_go : 20;
  const long long divisor = moves >= 3 ? moves + 1 : moves + 2;
  long long budget = (long long)own_ms / divisor + increment_ms;
  if (own_ms > 0) budget = clock_budget_cap(budget, own_ms);
  return clamp_budget(budget);
}

int xboard_clock_budget(int remaining_cs, int moves_per_control, int moves_made, int increment_ms) {
  // In 64 bits: any moves-per-control up to the largest 32-bit value works.
  long long k = 21;
  if (moves_per_control > 0) {
    const long long per_control = moves_per_control;
    const long long left = per_control * (moves_made / per_control + 1) - moves_made;
    k = left < 3 ? left + 2 : left + 1;
  }
  if (k < 1) k = 1;
  const long long remaining_ms = (long long)remaining_cs * 10;
  return clamp_budget(clock_budget_cap(remaining_ms / k + increment_ms, remaining_ms));
}

uint32_t compute_stop_time(uint32_t start, int budget) {
  const int64_t cut = budget < 4 * (int64_t)move_overhead_ms ? budget / 4 : move_overhead_ms;
  int64_t span = (int64_t)budget - poll_interval_ms - cut;
  if (span < 1) span = 1;
  return start + (uint32_t)span;
}

uint32_t ponderhit_stop_time(uint32_t now, int budget) {
  int reserve = budget < 101 ? 2 : budget < 501 ? 5 : 10;
  if (reserve > budget / 3) reserve = budget / 3;
  int overhead = move_overhead_ms;
  if (budget < 51 && overhead > 4) overhead = 4;
  const int cut = overhead + reserve;
  if (cut < budget) return now + (uint32_t)(budget - cut);
  return now + (uint32_t)(budget >= 3 ? 2 : budget < 0 ? 0 : budget);
}

uint32_t multipv_stop_time(uint32_t start, int budget) { return start + (uint32_t)(budget < 2 ? 1 : budget); }

int soft_stop_due(int budget, uint32_t elapsed) {
  const int64_t e = elapsed;
  if (budget <= 100) return e > (4 * (int64_t)budget) / 10;
  return e > budget / 2;
}

void choose_poll_rhythm(int mode, int budget) {
  if (mode != search_normal) {
    node_check_mask = idle_rhythm.node_mask;
    poll_interval_ms = idle_rhythm.interval_ms;
  } else {
    use_rhythm(normal_rhythms, budget);
  }
  fit_poll_rhythm_to_node_limit();
}

void choose_ponderhit_rhythm(int budget) {
  use_rhythm(ponderhit_rhythms, budget);
  fit_poll_rhythm_to_node_limit();
}

void fit_poll_rhythm_to_node_limit() {
  const uint64_t limit = current_limits.node_limit;
  if (limit == 0) return;
  uint64_t step = node_limit_least_poll_step;
  while (step * 2 <= limit / node_limit_polls && step * 2 <= (uint64_t)node_check_mask + 1) step *= 2;
  if (step - 1 < (uint64_t)node_check_mask) node_check_mask = (int)(step - 1);
}
