#include "search/polling.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/platform.h"
#include "runtime/settings.h"
#include "search/control.h"
#include "search/strength.h"
#include "search/time_plan.h"

void (*dialect_input_poll[dialect_count])() = {};

// From the first node on: a first iteration can be long (many promotions
// and checks). Not at node 0, the root search's poll before its first
// move: stopped there the search would have no move of its own to answer
// with; once it has taken up a root move, that move (its ordering's
// choice) is the answer at the least.
void search_clock_test() {
  if (node_count > 0 && clock_reached((uint32_t)now_ms(), stop_time_ms)) stop_search = 1;
}

void ponderhit_setup() {
  search_mode = search_normal;
  current_limits = ponder_limits;  // the stop time is set below
  const int budget = time_budget_ms;
  if (strength_depth_limit > 0 && strength_depth_limit < max_search_depth) max_search_depth = strength_depth_limit;
  const uint32_t now = (uint32_t)now_ms();
  search_start_ms = now;
  stop_time_ms = ponderhit_stop_time(now, budget);
  choose_ponderhit_rhythm(budget);
  if (clock_reached((uint32_t)now_ms(), stop_time_ms)) stop_search = 1;
}

int node_limit_reached() {
  const uint64_t limit = current_limits.node_limit;
  return limit != 0 && search_mode == search_normal && node_count >= limit;
}

void poll_input_and_clock() {
  if (stop_search) return;
  if (search_mode < search_normal || search_mode > search_infinite) return;
  // Not in the first iteration: the answer is then always a searched move.
  if (iteration_depth >= 2 && node_limit_reached()) {
    stop_search = 1;
    return;
  }
  if (protocol_mode < protocol_console || protocol_mode >= dialect_count) return;
  if (dialect_input_poll[protocol_mode]) dialect_input_poll[protocol_mode]();
}
