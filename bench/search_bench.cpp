// Speed of the search: a fixed-depth search of each of the five bench
// positions, as the console's "bench" runs it, with the network evaluation
// on and with it off; reported as nodes per second.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "bench/bench_support.h"
#include "board/fen.h"
#include "eval/evaluate.h"
#include "front/settings.h"
#include "search/driver.h"

namespace {

const char* const bench_positions[5] = {
    "1rb2rk1/p4ppp/1p1qp1n1/3n2N1/2pP4/2P3P1/PPQ2PBP/R1B1R1K1 w - -",
    "r1bq1rk1/pp3ppp/2n1pn2/2bp4/2P5/2N1PN2/PP1B1PPP/R2QKB1R w KQ -",
    "2r2rk1/1bq1bppp/p2ppn2/1p6/3NP3/1BN1B3/PPP2PPP/2RQ1RK1 w - -",
    "r1bq1rk1/pp1n1ppp/2p1pn2/8/2BP4/2N1PN2/PP3PPP/R1BQ1RK1 w - -",
    "r2q1rk1/pp2bppp/2n1pn2/2bp4/2P5/2N1PN2/PP1B1PPP/R2QKB1R w KQ -",
};

void search_benchmark(benchmark::State& state, int network, int depth) {
  prepare_engine();
  set_evaluation_mode(network);
  protocol_mode = 0;
  post_thinking = 0;
  uint64_t nodes = 0;
  for (auto _ : state) {
    for (const char* fen : bench_positions) {
      set_position_from_fen(fen);
      search_mode = 1;
      time_budget_ms = no_time_limit;
      max_search_depth = depth;
      find_best_move();
      nodes += node_count;
    }
  }
  search_mode = 0;
  state.counters["nodes"] = benchmark::Counter((double)nodes, benchmark::Counter::kAvgIterations);
  state.counters["nodes_per_second"] = benchmark::Counter((double)nodes, benchmark::Counter::kIsRate);
  set_evaluation_mode(1);
}

}  // namespace

BENCHMARK_CAPTURE(search_benchmark, bench_positions_d12_nn, 1, 12)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(search_benchmark, bench_positions_d12_no_nn, 0, 12)->Unit(benchmark::kMillisecond)->Iterations(3);
