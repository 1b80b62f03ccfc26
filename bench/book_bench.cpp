// Speed of a book probe: the Polyglot key, the binary search over the file,
// the run of records of the position, the weighted choice and the check of
// the chosen move, in Debian's gnuchess book (180,000 records) when it is
// installed, else in a book of the same size written for the run.
#include <benchmark/benchmark.h>

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "board/fen.h"
#include "book/book.h"
#include "runtime/settings.h"
#include "tests/support/engine_tables.h"

namespace {

const char* book_file() {
  static std::string path;
  if (!path.empty()) return path.c_str();
  struct stat st;
  if (stat("/usr/share/games/gnuchess/book.bin", &st) == 0)
    return (path = "/usr/share/games/gnuchess/book.bin").c_str();
  // Evenly spread keys, with the start position's own record among them.
  path = "/tmp/velmora_bench_book.bin";
  FILE* f = std::fopen(path.c_str(), "wb");
  const uint64_t start_key = 0x463b96181691fc9cull;
  const uint16_t e2e4 = 4 | 3 << 3 | 4 << 6 | 1 << 9;
  for (uint64_t i = 0; i < 180000; ++i) {
    uint64_t key = i * (~0ull / 180000);
    uint16_t move = 0;
    if (key <= start_key && start_key < key + ~0ull / 180000) key = start_key, move = e2e4;
    unsigned char b[16] = {};
    for (int j = 0; j < 8; ++j) b[j] = (unsigned char)(key >> (56 - 8 * j));
    b[8] = (unsigned char)(move >> 8), b[9] = (unsigned char)move, b[11] = 1;
    std::fwrite(b, 1, 16, f);
  }
  std::fclose(f);
  return path.c_str();
}

void probe_benchmark(benchmark::State& state, const char* fen, bool in_book) {
  prepare_engine();
  protocol_mode = protocol_uci;  // no candidate table
  set_path_setting(book_path, book_file());
  open_book();
  set_position_from_fen(fen);
  std::srand(1);
  int answered = 0;
  for (auto _ : state) {
    const packed_move m = probe_book();
    answered += m != no_book_move;
    benchmark::DoNotOptimize(m);
  }
  book_miss_count = 0;
  close_book();
  if (in_book && answered == 0) state.SkipWithError("the position is not in the book");
}

}  // namespace

BENCHMARK_CAPTURE(probe_benchmark, start_position, start_position_fen, true)->Unit(benchmark::kNanosecond);
BENCHMARK_CAPTURE(probe_benchmark, out_of_book, "4k3/8/8/8/8/8/8/4K2R w K - 0 1", false)->Unit(benchmark::kNanosecond);
