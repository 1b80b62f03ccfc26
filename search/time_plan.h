// Every time decision of the searches and the dialects: the budget of a
// move on a UCI or xboard clock with its cap, the stop time of a search
// (normal, after a ponderhit, MultiPV), the soft stop after an iteration
// and the poll rhythms (how many nodes between input and clock tests, how
// many milliseconds between tests of the driver).
#pragma once
#include <cstdint>

// The budget of a UCI clock move: the side's own time (own_ms, 0 or less
// when not given) over the moves to go (20 when not given) plus the
// increment, capped by clock_budget_cap while the own time is known; at
// least 1 ms, at most no_time_limit.
int uci_clock_budget(int own_ms, int increment_ms, int moves_to_go);
// The budget of an xboard clock move: the remaining time (in centiseconds)
// over the moves left in the control (21 when the control has no move
// count) plus the increment, always capped by clock_budget_cap; moves_made
// counts the engine's moves of the game so far.
int xboard_clock_budget(int remaining_cs, int moves_per_control, int moves_made, int increment_ms);
// The cap of both dialects: never plan more than the clock holds, keeping
// the move overhead and a margin of a twentieth of the time left (at least
// 5 ms) in hand.
long long clock_budget_cap(long long budget, long long remaining_ms);

// The stop time of a normal search that starts at start with a budget of
// budget ms: the poll interval and the move overhead (a quarter of the
// budget when that is less) before the budget runs out.
uint32_t compute_stop_time(uint32_t start, int budget);
// The stop time of a ponder search turned normal by "ponderhit" at now,
// with the ponder search's budget.
uint32_t ponderhit_stop_time(uint32_t now, int budget);
// The stop time of a MultiPV search: the whole budget (at least 1 ms).
uint32_t multipv_stop_time(uint32_t start, int budget);
// 1 when a normal search with a budget of budget ms that has run for
// elapsed ms stops after a completed iteration (from iteration
// soft_stop_iteration on).
int soft_stop_due(int budget, uint32_t elapsed);

// Picks node_check_mask and poll_interval_ms for the search mode and budget.
void choose_poll_rhythm(int mode, int budget);
// The same after a "ponderhit", by the ponder search's budget.
void choose_ponderhit_rhythm(int budget);
// Under a node limit the searches poll about node_limit_polls times within
// the limit (every power of two of nodes, at least
// node_limit_least_poll_step, up to the rhythm without a limit), so that
// they stop within a few per cent of it; without one the rhythm stays.
// Both choices above end with it.
constexpr uint64_t node_limit_polls = 256;
constexpr uint64_t node_limit_least_poll_step = 16;
void fit_poll_rhythm_to_node_limit();
// The MultiPV searches test input and clock every multipv_node_check_mask
// + 1 nodes (more often under a node limit), and their driver between
// iterations every multipv_poll_interval_ms.
constexpr int multipv_node_check_mask = 0xFFF;
constexpr int multipv_poll_interval_ms = 20;
