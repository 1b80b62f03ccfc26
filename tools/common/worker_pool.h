// Worker processes of the data generators: one process per core (the
// engine keeps its state in globals), each writing its own shard of the
// output, a progress line in the parent, and the shards joined in worker
// order at the end, so a run is reproducible for the same seed and worker
// count.
#pragma once
#include <atomic>
#include <cstdint>

#include "tools/common/option_values.h"

// Counters a worker keeps up to date, in memory the parent reads.
struct worker_progress {
  std::atomic<int64_t> positions;  // records written
  std::atomic<int64_t> games;      // games finished
  // The searches of the finished games (a generator without a search
  // leaves them 0): their number, nodes, depths of the last completed
  // iterations added up, and how many a hard node limit stopped.
  std::atomic<int64_t> searches;
  std::atomic<int64_t> nodes;
  std::atomic<int64_t> depths;
  std::atomic<int64_t> hard_stops;
};

// The options every generator has: --out FILE, --positions N, --workers W
// (0: one per core), --seed S, --keep-shards.
struct pool_options {
  const char* out = nullptr;  // the joined file; worker i writes out.shard-iii
  int64_t positions = 0;      // records of the whole run, shared out evenly
  int workers = 0;
  uint64_t seed = 1;
  bool keep_shards = false;
};

// Reads a generator's command line: each word is one of the options above
// or one that take_option takes (1 when it did, the cursor moved past a
// value it took); any other word is reported. Returns 1 when every word
// was taken and --out and --positions were given.
int parse_generator_options(int argc, char** argv, const char* program, pool_options* pool,
                            int (*take_option)(argument_cursor* c, void* context), void* context);

struct worker_pool {
  const char* program;  // name for messages
  const pool_options* run;
  bool show_games;  // the progress line counts games too, and shows the search figures
  // Runs in worker `index` (standard output goes to /dev/null): writes
  // `share` records to `shard`; returns 0 on success.
  int (*work)(void* context, int index, int64_t share, const char* shard, worker_progress* progress);
  void* context;
};

// Worker i's seed, derived from the run's seed.
inline uint64_t worker_seed(uint64_t seed, int index) { return seed * 1000003ULL + (uint64_t)index; }

// Starts the workers, shows the progress line on standard error until all
// have ended, then joins the shards (removed unless keep_shards). Returns
// 0 when every worker succeeded and the output was written.
int run_worker_pool(const worker_pool* pool);
