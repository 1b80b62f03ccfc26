// One data-generation worker: plays semi-random games with the engine's
// board code and writes quiet positions labelled by the quick evaluation.
// The board code keeps its state in globals, so each worker is a process.
#pragma once
#include <cstdint>

#include "tools/common/worker_pool.h"

struct playout_settings {
  uint64_t seed;              // the worker's own seed; same seed, same output
  int64_t positions;          // records to write
  const char* path;           // output file (created or truncated)
  int sample_percent;         // chance of taking each position of a game
  int handicap_percent;       // chance of starting a game with pieces removed
  int max_game_plies;         // games longer than this end without result
  int max_abs_score;          // positions whose score exceeds this are skipped
  worker_progress* progress;  // counters the parent shows (may be null)
};

// Initialises the engine's tables for this process; call once per worker.
void init_playout_engine();
// Plays games until the requested number of records is written. Returns 0,
// or -1 when the output cannot be written.
int run_playout_worker(const playout_settings* settings);
