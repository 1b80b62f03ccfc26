// Search limits, modes and control words, read and set by the drivers,
// the searches, the poll and the dialects.
#pragma once
#include <atomic>
#include <cstdint>

constexpr int no_time_limit = 33554432;
// The deepest iteration a search may reach: the depth limit of a search
// without one.
constexpr int max_depth = 128;

// 0 idle, 1 normal, 2 pondering, 3 infinite; the UCI reader thread reads it.
extern std::atomic<int> search_mode;
extern int ponder_now;
extern int time_budget_ms;
extern int max_search_depth;
// Limits of a UCI "go ponder", taken up on "ponderhit".
extern int saved_time_budget_ms;
extern int saved_max_depth;

extern uint32_t search_start_ms;
extern uint32_t stop_time_ms;
extern int node_check_mask;
extern int poll_interval_ms;
extern uint8_t stop_search;
extern int iteration_depth;
extern int seldepth;
extern int follow_pv;
extern int fail_high_count;
extern int fail_low_count;
extern uint64_t node_count;
