// The UCI dialect: identification and options, positions, "go" with its
// time controls, pondering, infinite analysis and "bestmove".
#pragma once
#include <cstdint>

extern uint8_t incremental_position;
extern uint8_t position_set;

struct go_parameters {
  int infinite, ponder;
  int wtime, btime, winc, binc, movestogo, movetime, depth;
  int nodes;  // the node limit, 0 or less for none
};

// Reads the words after "go" (tokens of a line split at spaces).
void parse_go_parameters(char* rest, go_parameters* out);
// Sets time_budget_ms and max_search_depth for a non-infinite "go" with the
// side to move; the budget never exceeds the time left less the move
// overhead and a safety margin.
void set_go_limits(const go_parameters& go, int side);

// Handles one command line (already cut at its line end); the loop calls it
// for every line it takes from the ring.
void uci_command(char* line);
[[noreturn]] void uci_loop();
