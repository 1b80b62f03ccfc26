// The UCI dialect: identification and options, positions, "go" with its
// time controls, pondering, infinite analysis and "bestmove".
#pragma once
#include <cstdint>

extern uint8_t incremental_position;
extern uint8_t position_set;

struct go_parameters {
  int infinite = 0, ponder = 0;
  int wtime = -1, btime = -1, winc = 0, binc = 0, movestogo = -1, movetime = -1, depth = -1;
  // Which of the words were given (their numbers may be 0 or below).
  bool wtime_given = false, btime_given = false, movetime_given = false, depth_given = false;
  int nodes = 0;  // the node limit, 0 or less for none
};

// Reads the words after "go" (tokens of a line split at spaces).
void parse_go_parameters(char* rest, go_parameters* out);
// Sets time_budget_ms, max_search_depth and the fixed-time mark for a
// non-infinite "go" with the side to move; the budget never exceeds the
// time left less the move overhead and a safety margin. A "movetime" of 0
// or below, an own clock of 0 or below and a "depth" of 0 or below ask for
// the least search: depth 1 (with a budget of 1 ms for the times).
void set_go_limits(const go_parameters& go, int side);

// Handles one command line (already cut at its line end); the loop calls it
// for every line it takes from the ring.
void uci_command(char* line);
[[noreturn]] void uci_loop();
