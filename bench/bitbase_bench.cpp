// Speed of a bitbase probe, in ns per probe: the library's entry point on
// positions drawn from the 3-men tables (held in memory), on 4-men
// positions that stay in the cache and on 4-men positions spread over whole
// tables (most of them read a block from the file), and the engine's bridge
// on one position (building the lists from the piece lists, then the call).
// Uses the files the tests generate in the build tree.
#include <benchmark/benchmark.h>
#include <dlfcn.h>

#include <cstdint>
#include <string>
#include <vector>

#include "board/fen.h"
#include "egbb_bridge/bitbases.h"
#include "egbb/table.h"
#include "runtime/settings.h"
#include "tests/support/engine_tables.h"

namespace {

struct lists {
  int player;
  int pieces[12], squares[12];
};

using load_entry = void (*)(char*, int, int);
using probe_entry = int (*)(int, int*, int*);

probe_entry library_probe(int cache_bytes) {
  static void* handle = dlopen(VELMORA_EGBB_LIBRARY, RTLD_NOW);
  if (!handle) return nullptr;
  auto load = (load_entry)dlsym(handle, "load_egbb_xmen");
  std::string dir = VELMORA_EGBB_BENCH_DIR "/";
  load(dir.data(), cache_bytes, 1);
  return (probe_entry)dlsym(handle, "probe_egbb_xmen");
}

// Legal positions of the endings at indexes spread by a fixed step.
std::vector<lists> sample(const std::vector<const char*>& names, int count) {
  std::vector<lists> out;
  uint64_t x = 88172645463325252ull;
  while ((int)out.size() < count) {
    for (const char* name : names) {
      eg_ending e;
      eg_ending_from_name(name, &e);
      x ^= x << 13, x ^= x >> 7, x ^= x << 17;
      eg_position p;
      if (!eg_decode(e, x % e.positions, &p)) continue;
      lists l{};
      l.player = p.side;
      int n = 0;
      for (int want : {1, 7})
        for (int i = 0; i < p.men; ++i)
          if (p.code[i] == want) l.pieces[n] = want, l.squares[n++] = p.square[i];
      for (int i = 0; i < p.men; ++i)
        if (p.code[i] != 1 && p.code[i] != 7) l.pieces[n] = p.code[i], l.squares[n++] = p.square[i];
      out.push_back(l);
    }
  }
  return out;
}

void probe_benchmark(benchmark::State& state, std::vector<const char*> names, int positions) {
  probe_entry probe = library_probe(32 << 20);
  if (!probe) {
    state.SkipWithError("the bitbase library did not load");
    return;
  }
  std::vector<lists> set = sample(names, positions);
  size_t i = 0;
  int64_t known = 0;
  for (auto _ : state) {
    lists& l = set[i];
    const int v = probe(l.player, l.pieces, l.squares);
    benchmark::DoNotOptimize(v);
    known += v != 99999;
    if (++i == set.size()) i = 0;
  }
  state.counters["known"] = benchmark::Counter((double)known / (double)state.iterations());
}

void bridge_benchmark(benchmark::State& state) {
  prepare_engine();
  protocol_mode = protocol_uci;
  set_path_setting(bitbase_dir, VELMORA_EGBB_BENCH_DIR "/");
  bitbase_load_mode = 1;
  bitbases_loaded = load_bitbases(32ll << 20);
  set_position_from_fen("8/8/8/4k3/8/8/1n6/K6R w - - 0 1");
  int score = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(probe_bitbases(&score));
    benchmark::DoNotOptimize(score);
  }
  unload_bitbases();
  protocol_mode = protocol_console;
}

}  // namespace

BENCHMARK_CAPTURE(probe_benchmark, three_men_in_memory, std::vector<const char*>{"KQK", "KRK", "KPK"}, 4096);
BENCHMARK_CAPTURE(probe_benchmark, four_men_cached, std::vector<const char*>{"KRKN", "KBNK"}, 64);
BENCHMARK_CAPTURE(probe_benchmark, four_men_spread, std::vector<const char*>{"KRKN", "KBNK", "KQKP", "KPKP"}, 1 << 18);
BENCHMARK(bridge_benchmark);
