// Search limits, modes and control words, read and set by the drivers,
// the searches, the poll and the dialects.
#pragma once
#include <atomic>
#include <cstdint>

constexpr int no_time_limit = 33554432;
// The deepest iteration a search may reach: the depth limit of a search
// without one.
constexpr int max_depth = 128;

// What the search is doing; the UCI reader thread reads it.
enum search_mode_value : int { search_idle = 0, search_normal = 1, search_pondering = 2, search_infinite = 3 };
extern std::atomic<int> search_mode;
extern int ponder_now;

// The limits of a search: set by the dialects (and the hint, bench and
// test searches) before it starts, the stop time by the drivers at its
// start. Saving and restoring them is one copy of the record.
struct search_limits {
  int time_budget_ms;     // the move's budget in ms; no_time_limit for none
  int max_depth;          // the deepest iteration, at most max_depth
  uint32_t stop_time_ms;  // the clock value at which a timed search stops
  int fixed_time;         // 1: the budget is the move's whole time (UCI "movetime"), no soft stop
  // A normal search stops once it has searched about this many nodes (the
  // poll's test, from iteration 2 on so that the answer is a searched move);
  // 0 for none.
  uint64_t node_limit;
  // The single-line driver starts no new iteration once this many nodes are
  // spent; 0 for none.
  uint64_t soft_node_limit;
};
extern search_limits current_limits;
// The limits of a UCI "go ponder", taken up on "ponderhit".
extern search_limits ponder_limits;
// The fields of the current limits by their own names.
inline int& time_budget_ms = current_limits.time_budget_ms;
inline int& max_search_depth = current_limits.max_depth;
inline uint32_t& stop_time_ms = current_limits.stop_time_ms;

extern uint32_t search_start_ms;
extern int node_check_mask;
extern int poll_interval_ms;
extern uint8_t stop_search;
extern int iteration_depth;
extern int seldepth;
extern int follow_pv;
extern int fail_high_count;
extern int fail_low_count;
extern uint64_t node_count;
