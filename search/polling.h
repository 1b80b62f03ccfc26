// What a running search does to hear the outside world: input requests,
// xboard lines arriving during a think, ponder or analysis, and the clock.
#pragma once
#include <cstdint>

// Each dialect's handling of its input while a search runs, indexed by
// protocol_mode (0 console, 1 xboard, 2 UCI) and filled in by the dialects
// at start-up (UCI: the reader thread's requests; xboard: the lines arriving
// during a think, ponder or analysis; the console: the clock alone). An
// entry runs the clock test itself where its dialect wants one, and sets
// stop_search to end the search.
constexpr int dialect_count = 3;
extern void (*dialect_input_poll[dialect_count])();

// Called by the searches every node_check_mask + 1 nodes and by the driver
// between iterations: nothing once the search is stopping or outside a
// search; a stop when the node limit is reached past the first
// iteration; else the poll of the dialect in use.
void poll_input_and_clock();
// 1 when a normal search has searched the nodes of its node limit
// (pondering and analysis have none).
int node_limit_reached();
// The clock test of a normal search's poll: stop_search once the stop time
// has come, from the first node on (not at node 0, the root search's poll
// before any move).
void search_clock_test();
// Turns a UCI ponder search into a normal one with the saved limits.
void ponderhit_setup();

// The clock has reached t (32-bit millisecond values, compared by their
// difference so that a wrap of the counter does not matter).
inline bool clock_reached(uint32_t now, uint32_t t) { return (int32_t)(now - t) >= 0; }
