// Speed of the search: a fixed-depth search of each of the five bench
// positions, as the console's "bench" runs it, with the network evaluation
// on and with it off; reported as nodes per second.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "tests/support/engine_tables.h"
#include "board/fen.h"
#include "eval/evaluate.h"
#include "front/bench.h"
#include "runtime/settings.h"
#include "search/driver.h"
#include "search/position_setup.h"

namespace {

void search_benchmark(benchmark::State& state, int network, int depth) {
  prepare_engine();
  set_evaluation_mode(network);
  protocol_mode = protocol_console;
  post_thinking = 0;
  uint64_t nodes = 0;
  for (auto _ : state) {
    for (const char* fen : bench_positions) {
      set_up_position(fen);
      search_mode = search_normal;
      time_budget_ms = no_time_limit;
      max_search_depth = depth;
      find_best_move();
      nodes += node_count;
    }
  }
  search_mode = search_idle;
  state.counters["nodes"] = benchmark::Counter((double)nodes, benchmark::Counter::kAvgIterations);
  state.counters["nodes_per_second"] = benchmark::Counter((double)nodes, benchmark::Counter::kIsRate);
  set_evaluation_mode(1);
}

}  // namespace

BENCHMARK_CAPTURE(search_benchmark, bench_positions_d12_nn, 1, 12)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(search_benchmark, bench_positions_d12_no_nn, 0, 12)->Unit(benchmark::kMillisecond)->Iterations(3);
