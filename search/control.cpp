/*
 * Defines the shared search state and its start values.
 */
#include "search/control.h"

std::atomic<int> search_mode{search_idle};
int ponder_now = 0;
// The header's references bind to this record, so assigning a saved copy updates them too.
search_limits current_limits = {no_time_limit, max_depth, 0, 0, 0, 0};
search_limits ponder_limits = {0, max_depth, 0, 0, 0, 0};

uint32_t search_start_ms;
int node_check_mask = 0x3FF;
int poll_interval_ms = 3;
uint8_t stop_search;
int iteration_depth;
int seldepth;
int follow_pv;
int fail_high_count;
int fail_low_count;
uint64_t node_count;
