#include "search/control.h"

std::atomic<int> search_mode{0};
int ponder_now = 0;
int saved_time_budget_ms = 0;
int saved_max_depth = max_depth;
int time_budget_ms = no_time_limit;
int max_search_depth = max_depth;

uint32_t search_start_ms;
uint32_t stop_time_ms;
int node_check_mask = 0x3FF;
int poll_interval_ms = 3;
uint8_t stop_search;
int iteration_depth;
int seldepth;
int follow_pv;
int fail_high_count;
int fail_low_count;
uint64_t node_count;
