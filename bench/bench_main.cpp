// Speed figures: perft from fixed positions with every leaf made and taken
// back and the accumulators kept in step.
#include <benchmark/benchmark.h>

#include "tests/support/engine_tables.h"
#include "board/fen.h"
#include "board/movetext.h"
#include "runtime/settings.h"
#include "search/position_setup.h"

// The set-up runs inside the timed loop, so each iteration starts from the same position and its
// cost counts in the figure. nn goes into use_nn for the run, 1 for the network and 0 for the
// hand-crafted evaluation, and 1 is put back afterwards.
static void perft_benchmark(benchmark::State& state, const char* fen, int depth, int nn) {
  prepare_engine();
  use_nn = nn;
  uint64_t nodes = 0;
  for (auto _ : state) {
    set_up_position(fen);
    nodes += perft_nodes(depth);
  }
  // nodes sums over the iterations, and kIsRate divides it by the elapsed time.
  state.counters["nodes_per_second"] = benchmark::Counter((double)nodes, benchmark::Counter::kIsRate);
  use_nn = 1;
}

static const char kiwipete[] = "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1";

BENCHMARK_CAPTURE(perft_benchmark, startpos_d5_nn, start_position_fen, 5, 1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(perft_benchmark, middlegame_d4_nn, kiwipete, 4, 1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(perft_benchmark, startpos_d5_hce, start_position_fen, 5, 0)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(perft_benchmark, middlegame_d4_hce, kiwipete, 4, 0)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
