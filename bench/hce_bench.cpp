// Speed of the full hand-crafted evaluation (evaluate_hce, past the
// evaluation cache) on each bench position: with the pawn table answering,
// as in a search that meets the same pawn structures again and again, and
// with every probe missing, so that the structure is computed each time.
#include <benchmark/benchmark.h>

#include "board/board.h"
#include "board/fen.h"
#include "board/keys.h"
#include "eval/evaluate.h"
#include "eval/hce.h"
#include "eval/pawns.h"
#include "front/bench.h"
#include "runtime/settings.h"
#include "tests/support/engine_tables.h"

namespace {

void setup_bench_position(int i) {
  prepare_engine();
  set_evaluation_mode(0);
  set_position_from_fen(bench_positions[i]);
  compute_material_sums();
  evaluate_hce();  // fills the pawn table entry
}

void bm_evaluate_hce(benchmark::State& state) {
  setup_bench_position((int)state.range(0));
  for (auto _ : state) benchmark::DoNotOptimize(evaluate_hce());
  set_evaluation_mode(1);
}
BENCHMARK(bm_evaluate_hce)->DenseRange(0, 4);

void bm_evaluate_hce_pawn_table_miss(benchmark::State& state) {
  setup_bench_position((int)state.range(0));
  pawn_hash_entry* slot = &pawn_hash[pawn_key % pawn_hash_entries];
  for (auto _ : state) {
    slot->key ^= 1;  // the next probe misses
    benchmark::DoNotOptimize(evaluate_hce());
  }
  set_evaluation_mode(1);
}
BENCHMARK(bm_evaluate_hce_pawn_table_miss)->DenseRange(0, 4);

}  // namespace
