// Speed figures of the network evaluator: the forward pass on the current
// accumulator (through evaluate_network and each form the build has), the
// incremental accumulator update for a quiet move and for a capture, and a
// full refresh.
#include <benchmark/benchmark.h>

#include "tests/support/engine_tables.h"
#include "board/board.h"
#include "board/fen.h"
#include "board/makemove.h"
#include "runtime/settings.h"
#include "eval/evaluate.h"
#include "nn/accumulator.h"
#include "nn/forward.h"
#include "platform/cpu.h"
#include "search/position_setup.h"

namespace {

// A middlegame with every piece type on the board.
const char kiwipete[] = "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1";

int square_of(const char* name) { return (8 - (name[1] - '0')) * 8 + (name[0] - 'a'); }

void setup_middlegame() {
  prepare_engine();
  use_nn = 1;
  set_up_position(kiwipete);
}

void bm_evaluate_network(benchmark::State& state) {
  setup_middlegame();
  for (auto _ : state) benchmark::DoNotOptimize(evaluate_network());
}
BENCHMARK(bm_evaluate_network);

void bm_forward_form(benchmark::State& state, int (*form)(const nn_accumulator*, int)) {
  setup_middlegame();
  for (auto _ : state) benchmark::DoNotOptimize(form(current_accumulator, 0));
}
BENCHMARK_CAPTURE(bm_forward_form, scalar, nn_evaluate_scalar);
#if defined(__SSE4_1__)
BENCHMARK_CAPTURE(bm_forward_form, sse41, nn_evaluate_sse41);
#endif
#if defined(__AVX2__)
BENCHMARK_CAPTURE(bm_forward_form, avx2, nn_evaluate_avx2);
// Only meaningful where the processor has AVX-VNNI (elsewhere it would
// stop at the first instruction), so it is registered only there.
const bool avx_vnni_registered =
    cpu_has_avx_vnni() &&
    benchmark::RegisterBenchmark("bm_forward_form/avx_vnni", bm_forward_form, nn_evaluate_avx_vnni) != nullptr;
const bool avx512_vnni_registered =
    cpu_has_avx512_vnni() &&
    benchmark::RegisterBenchmark("bm_forward_form/avx512_vnni", bm_forward_form, nn_evaluate_avx512_vnni) != nullptr;
#endif

// The entry above the set-up position, computed again and again from it.
void bm_update_accumulator(benchmark::State& state, const char* from, const char* to) {
  setup_middlegame();
  const int f = square_of(from), t = square_of(to);
  const piece_on_square moved = {square_piece[f], square_colour[f], f};
  const piece_on_square target = {square_piece[t],
                                  square_piece[t] == piece_empty ? (int)colour_empty : square_colour[t], t};
  push_accumulator();
  for (auto _ : state) {
    update_accumulator(&moved, &target);
    benchmark::ClobberMemory();
  }
  pop_accumulator();
}
BENCHMARK_CAPTURE(bm_update_accumulator, quiet_Nc3b1, "c3", "b1");
BENCHMARK_CAPTURE(bm_update_accumulator, capture_Nxf7, "e5", "f7");

void bm_refresh_accumulator(benchmark::State& state) {
  setup_middlegame();
  for (auto _ : state) {
    refresh_accumulator();
    benchmark::ClobberMemory();
  }
}
BENCHMARK(bm_refresh_accumulator);

}  // namespace
