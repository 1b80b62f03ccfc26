// velmora_egbb_generate DIR [--threads N] [ENDING...]
//
// Builds the bitbase files of the named endings (every 3- and 4-men ending
// when none is named) and of the endings they lead to, and writes them to
// DIR as NAME.vbb. Endings are built side by side on up to N threads
// (default 8), each as soon as the endings it leads to are done; a line per
// finished ending shows the progress.
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include "egbb/file_io.h"
#include "egbb/generate.h"

namespace {

struct job {
  eg_ending ending{};
  std::vector<int> needs;  // jobs it waits for
  int state = 0;           // 0 waiting, 1 running, 2 done
  eg_table_in_memory table{};
};

std::vector<job> jobs;
std::mutex lock;
std::condition_variable changed;
int finished = 0;
bool failed = false;
const char* out_dir = ".";
std::chrono::steady_clock::time_point start;

int job_of(uint64_t material) {
  for (size_t i = 0; i < jobs.size(); ++i)
    if (jobs[i].ending.material == material) return (int)i;
  return -1;
}

void add_with_needs(const eg_ending& e) {
  if (job_of(e.material) >= 0) return;
  eg_ending exits[32];
  const int n = eg_exit_endings(e, exits, 32);
  for (int i = 0; i < n; ++i) add_with_needs(exits[i]);
  job j;
  j.ending = e;
  for (int i = 0; i < n; ++i) j.needs.push_back(job_of(exits[i].material));
  jobs.push_back(std::move(j));
}

void worker() {
  std::unique_lock<std::mutex> guard(lock);
  for (;;) {
    int pick = -1;
    for (size_t i = 0; i < jobs.size() && pick < 0; ++i) {
      if (jobs[i].state != 0) continue;
      bool ready = true;
      for (int n : jobs[i].needs) ready &= jobs[n].state == 2;
      if (ready) pick = (int)i;
    }
    if (failed || finished == (int)jobs.size()) return;
    if (pick < 0) {
      changed.wait(guard);
      continue;
    }
    job& j = jobs[pick];
    j.state = 1;
    eg_table_set set;
    for (int n : j.needs) set.tables.push_back(&jobs[n].table);
    guard.unlock();
    const auto begun = std::chrono::steady_clock::now();
    const int longest = eg_generate(j.ending, set, &j.table);
    const bool written = longest >= 0 && eg_write_table(out_dir, j.table);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begun).count();
    const double total = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    guard.lock();
    j.state = 2;
    ++finished;
    if (!written) {
      failed = true;
      std::fprintf(stderr, "%s: %s\n", j.ending.name, longest < 0 ? "generation failed" : "could not write the file");
    } else {
      std::printf("[%2d/%2d] %-5s %9llu indexes, longest mate %3d plies, %6.1f s (%.0f s in all)\n", finished,
                  (int)jobs.size(), j.ending.name, (unsigned long long)j.ending.positions, longest, seconds, total);
      std::fflush(stdout);
    }
    changed.notify_all();
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s DIR [--threads N] [ENDING...]\n", argv[0]);
    return 2;
  }
  out_dir = argv[1];
  int threads = 8;
  std::vector<eg_ending> wanted;
  for (int i = 2; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--threads") && i + 1 < argc) {
      threads = std::atoi(argv[++i]);
      continue;
    }
    eg_ending e;
    if (!eg_ending_from_name(argv[i], &e) || e.men < 3) {
      std::fprintf(stderr, "%s: not an ending of 3 or 4 men\n", argv[i]);
      return 2;
    }
    wanted.push_back(e);
  }
  if (wanted.empty()) {
    eg_ending all[64];
    const int n = eg_all_endings(all, 64);
    wanted.assign(all, all + n);
  }
  if (threads < 1) threads = 1;
  for (const eg_ending& e : wanted) add_with_needs(e);
  start = std::chrono::steady_clock::now();
  std::vector<std::thread> pool;
  for (int i = 0; i < threads; ++i) pool.emplace_back(worker);
  for (std::thread& t : pool) t.join();
  return failed ? 1 : 0;
}
