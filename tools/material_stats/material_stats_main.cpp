// velmora_material_stats: derives the material-statistics tables from files
// of training records (tools/datagen/training_record.h) written by the game
// generators with each game's result, and writes the compact data file that
// the build embeds.
//
//   velmora_material_stats --out FILE [--min-ply N] INPUT...
//
// Every record with a known result counts under its material configuration
// with the result from white's view; records before ply N are skipped (the
// generators already leave out their opening plies). The same inputs give
// the same file: the sample itself is reproducible from the generator's
// seed, and the summary's checksum of the records read tells whether a
// second run read the same sample. A few entries are fixed reference values
// and are written over the sample's; the summary shows both.
#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "tools/common/option_values.h"
#include "tools/material_stats/material_sample.h"

namespace {

struct fixed_entry {
  int index;
  uint32_t percentage;
  uint32_t positions;
  const char* name;
};

const fixed_entry fixed_entries[] = {
    {236195, 55, 5264, "starting material"},
    {236192, 53, 1698, "starting material without queens"},
    {2, 92, 7583, "king and queen against king"},
    {12, 97, 5880, "king and rook against king"},
    {26260, 61, 20084, "king, rook and pawn against king and rook"},
};

void usage() { std::fprintf(stderr, "usage: velmora_material_stats --out FILE [--min-ply N] INPUT...\n"); }

uint64_t file_size(const char* path) {
  struct stat st;
  return stat(path, &st) == 0 ? (uint64_t)st.st_size : 0;
}

void format_duration(double seconds, char* out, size_t size) {
  if (seconds < 0) seconds = 0;
  const long s = (long)(seconds + 0.5);
  std::snprintf(out, size, "%ld:%02ld:%02ld", s / 3600, s / 60 % 60, s % 60);
}

}  // namespace

int main(int argc, char** argv) {
  const char* out_path = nullptr;
  long min_ply = 0;
  std::vector<const char*> inputs;
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--out") && i + 1 < argc) {
      out_path = argv[++i];
    } else if (!std::strcmp(argv[i], "--min-ply") && i + 1 < argc) {
      long long n = 0;
      if (!parse_whole_number(argv[++i], 0, 65535, &n)) {
        usage();
        return 2;
      }
      min_ply = (long)n;
    } else if (argv[i][0] == '-' && argv[i][1] == '-') {
      std::fprintf(stderr, "velmora_material_stats: unknown argument '%s'\n", argv[i]);
      usage();
      return 2;
    } else {
      inputs.push_back(argv[i]);
    }
  }
  if (!out_path || inputs.empty()) {
    usage();
    return 2;
  }

  uint64_t total_records = 0;
  for (const char* path : inputs) {
    const uint64_t size = file_size(path);
    if (size % record_size)
      std::fprintf(stderr, "velmora_material_stats: %s: %llu trailing bytes ignored\n", path,
                   (unsigned long long)(size % record_size));
    total_records += size / record_size;
  }

  static material_sample sample;
  uint64_t records = 0, games = 0, early = 0;
  uint64_t checksum = 0xcbf29ce484222325ULL;  // FNV-1a over every record read
  const auto start = std::chrono::steady_clock::now();
  auto last_report = start;
  static training_record buffer[1 << 15];
  for (const char* path : inputs) {
    FILE* in = std::fopen(path, "rb");
    if (!in) {
      std::fprintf(stderr, "velmora_material_stats: cannot read %s\n", path);
      return 1;
    }
    int previous_ply = -1;
    size_t n;
    while ((n = std::fread(buffer, record_size, sizeof buffer / record_size, in)) > 0) {
      for (size_t k = 0; k < n; ++k) {
        const training_record& r = buffer[k];
        const unsigned char* bytes = reinterpret_cast<const unsigned char*>(&r);
        for (int b = 0; b < record_size; ++b) checksum = (checksum ^ bytes[b]) * 0x100000001b3ULL;
        // A game's records come in ply order; a ply that does not grow starts the next game.
        if ((int)r.ply <= previous_ply || previous_ply < 0) ++games;
        previous_ply = r.ply;
        if (r.ply < min_ply) ++early;
        else count_record(&sample, r);
      }
      records += n;
      const auto now = std::chrono::steady_clock::now();
      if (now - last_report >= std::chrono::seconds(1)) {
        last_report = now;
        const double seconds = std::chrono::duration<double>(now - start).count();
        const double rate = seconds > 0 ? records / seconds : 0;
        char left[32];
        format_duration(rate > 0 ? (double)(total_records - records) / rate : 0, left, sizeof left);
        std::fprintf(stderr, "\rgames %llu, positions %llu of %llu, %.0f positions/s, time left %s   ",
                     (unsigned long long)games, (unsigned long long)records, (unsigned long long)total_records, rate,
                     left);
      }
    }
    std::fclose(in);
  }
  std::fprintf(stderr, "\n");

  static material_stats_tables tables;
  sample_to_tables(sample, &tables);
  uint32_t sample_largest = 0;
  int sample_largest_index = 0;
  for (int i = 0; i < material_stats_size; ++i)
    if (tables.positions[i] > sample_largest) {
      sample_largest = tables.positions[i];
      sample_largest_index = i;
    }
  uint32_t ours_percentage[5], ours_positions[5];
  for (int k = 0; k < 5; ++k) {
    const fixed_entry& f = fixed_entries[k];
    ours_percentage[k] = tables.percentage[f.index];
    ours_positions[k] = tables.positions[f.index];
    tables.percentage[f.index] = f.percentage;
    tables.positions[f.index] = f.positions;
  }

  uint64_t at_least_1 = 0, at_least_10 = 0, at_least_50 = 0, largest = 0;
  int largest_index = 0;
  for (int i = 0; i < material_stats_size; ++i) {
    const uint32_t n = tables.positions[i];
    at_least_1 += n >= 1;
    at_least_10 += n >= 10;
    at_least_50 += n >= 50;
    if (n > largest) {
      largest = n;
      largest_index = i;
    }
  }

  const std::vector<uint8_t> data = encode_material_stats(tables);
  FILE* out = std::fopen(out_path, "wb");
  if (!out || std::fwrite(data.data(), 1, data.size(), out) != data.size() || std::fclose(out) != 0) {
    std::fprintf(stderr, "velmora_material_stats: cannot write %s\n", out_path);
    return 1;
  }

  std::printf("records read:        %llu (checksum %016llx)\n", (unsigned long long)records,
              (unsigned long long)checksum);
  std::printf("games:               %llu\n", (unsigned long long)games);
  std::printf("positions counted:   %llu\n", (unsigned long long)sample.counted);
  std::printf("skipped:             %llu before ply %ld, %llu without result, %llu outside the tables, %llu corrupt\n",
              (unsigned long long)early, min_ply, (unsigned long long)sample.unknown,
              (unsigned long long)sample.outside, (unsigned long long)sample.corrupt);
  std::printf("entries with a sample of at least 1: %llu, 10: %llu, 50: %llu\n", (unsigned long long)at_least_1,
              (unsigned long long)at_least_10, (unsigned long long)at_least_50);
  std::printf("largest sample:      %llu (index %d); in the sample itself %u (index %d)\n", (unsigned long long)largest,
              largest_index, sample_largest, sample_largest_index);
  std::printf("fixed entries (ours -> written):\n");
  for (int k = 0; k < 5; ++k) {
    const fixed_entry& f = fixed_entries[k];
    std::printf("  %6d %-42s %3u%% of %8u -> %3u%% of %u%s\n", f.index, f.name, ours_percentage[k], ours_positions[k],
                f.percentage, f.positions,
                ours_percentage[k] == f.percentage && ours_positions[k] == f.positions ? "" : " (written over)");
  }
  std::printf("data file:           %s, %zu bytes\n", out_path, data.size());
  return 0;
}
