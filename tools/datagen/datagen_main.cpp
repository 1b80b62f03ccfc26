// velmora_datagen: writes labelled training positions (see
// training_record.h for the file format) with one worker process per core.
//
//   velmora_datagen --out FILE --positions N [--workers W] [--seed S]
//                   [--sample-percent P] [--handicap-percent P]
//                   [--max-plies N] [--max-score N] [--keep-shards]
//
// Worker i writes FILE.shard-i with its seed derived from S and i, so a run
// is reproducible for the same seed and worker count. The parent shows the
// positions written, the rate and the time left, then joins the shards into
// FILE in worker order.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include "tools/datagen/playout.h"
#include "tools/datagen/training_record.h"

namespace {

struct options {
  const char* out = nullptr;
  int64_t positions = 0;
  int workers = 0;
  uint64_t seed = 1;
  int sample_percent = 40;
  int handicap_percent = 15;
  int max_plies = 400;
  int max_score = 6000;
  bool keep_shards = false;
};

void usage() {
  std::fprintf(stderr,
               "usage: velmora_datagen --out FILE --positions N [--workers W] [--seed S]\n"
               "       [--sample-percent P] [--handicap-percent P] [--max-plies N]\n"
               "       [--max-score N] [--keep-shards]\n");
}

int parse_options(int argc, char** argv, options* o) {
  for (int i = 1; i < argc; ++i) {
    const char* a = argv[i];
    const char* v = i + 1 < argc ? argv[i + 1] : nullptr;
    auto number = [&](long long lo, long long hi, long long* out) {
      if (!v) return 0;
      char* end = nullptr;
      const long long n = std::strtoll(v, &end, 10);
      if (!end || *end || n < lo || n > hi) return 0;
      *out = n;
      ++i;
      return 1;
    };
    long long n = 0;
    if (!std::strcmp(a, "--out") && v) {
      o->out = v;
      ++i;
    } else if (!std::strcmp(a, "--positions") && number(1, 4000000000LL, &n)) {
      o->positions = n;
    } else if (!std::strcmp(a, "--workers") && number(1, 1024, &n)) {
      o->workers = (int)n;
    } else if (!std::strcmp(a, "--seed") && number(0, 0x7fffffffffffffffLL, &n)) {
      o->seed = (uint64_t)n;
    } else if (!std::strcmp(a, "--sample-percent") && number(1, 100, &n)) {
      o->sample_percent = (int)n;
    } else if (!std::strcmp(a, "--handicap-percent") && number(0, 100, &n)) {
      o->handicap_percent = (int)n;
    } else if (!std::strcmp(a, "--max-plies") && number(10, 800, &n)) {
      o->max_plies = (int)n;
    } else if (!std::strcmp(a, "--max-score") && number(1, 32000, &n)) {
      o->max_score = (int)n;
    } else if (!std::strcmp(a, "--keep-shards")) {
      o->keep_shards = true;
    } else {
      std::fprintf(stderr, "velmora_datagen: bad or incomplete argument '%s'\n", a);
      return 0;
    }
  }
  return o->out && o->positions > 0;
}

std::string shard_path(const char* out, int i) {
  char suffix[32];
  std::snprintf(suffix, sizeof suffix, ".shard-%03d", i);
  return std::string(out) + suffix;
}

int64_t file_size(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 ? (int64_t)st.st_size : 0;
}

// Appends the shards to the output in worker order.
int join_shards(const options& o, int workers) {
  FILE* out = std::fopen(o.out, "wb");
  if (!out) return -1;
  static char buffer[1 << 20];
  for (int i = 0; i < workers; ++i) {
    const std::string path = shard_path(o.out, i);
    FILE* in = std::fopen(path.c_str(), "rb");
    if (!in) {
      std::fclose(out);
      return -1;
    }
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, in)) > 0)
      if (std::fwrite(buffer, 1, n, out) != n) {
        std::fclose(in);
        std::fclose(out);
        return -1;
      }
    std::fclose(in);
  }
  if (std::fclose(out) != 0) return -1;
  if (!o.keep_shards)
    for (int i = 0; i < workers; ++i) std::remove(shard_path(o.out, i).c_str());
  return 0;
}

void format_duration(double seconds, char* out, size_t size) {
  if (seconds < 0) seconds = 0;
  const long s = (long)(seconds + 0.5);
  std::snprintf(out, size, "%ld:%02ld:%02ld", s / 3600, (s / 60) % 60, s % 60);
}

}  // namespace

int main(int argc, char** argv) {
  options o;
  if (!parse_options(argc, argv, &o)) {
    usage();
    return 2;
  }
  int workers = o.workers ? o.workers : (int)std::thread::hardware_concurrency();
  if (workers < 1) workers = 1;
  if (workers > o.positions) workers = (int)o.positions;

  std::vector<pid_t> children;
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < workers; ++i) {
    const int64_t share = o.positions / workers + (i < o.positions % workers ? 1 : 0);
    const std::string path = shard_path(o.out, i);
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid < 0) {
      std::perror("velmora_datagen: fork");
      for (pid_t c : children) kill(c, SIGTERM);
      return 1;
    }
    if (pid == 0) {
      // The engine prints loading lines; a worker keeps standard output quiet.
      const int null_fd = open("/dev/null", O_WRONLY);
      if (null_fd >= 0) dup2(null_fd, 1);
      init_playout_engine();
      playout_settings s;
      s.seed = o.seed * 1000003ULL + (uint64_t)i;
      s.positions = share;
      s.path = path.c_str();
      s.sample_percent = o.sample_percent;
      s.handicap_percent = o.handicap_percent;
      s.max_game_plies = o.max_plies;
      s.max_abs_score = o.max_score;
      _exit(run_playout_worker(&s) == 0 ? 0 : 1);
    }
    children.push_back(pid);
  }

  int running = workers, failed = 0;
  while (running > 0) {
    int status = 0;
    const pid_t done = waitpid(-1, &status, WNOHANG);
    if (done > 0) {
      --running;
      if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) ++failed;
      continue;
    }
    int64_t written = 0;
    for (int i = 0; i < workers; ++i) written += file_size(shard_path(o.out, i)) / record_size;
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double rate = elapsed > 0 ? written / elapsed : 0;
    char left[32];
    format_duration(rate > 0 ? (o.positions - written) / rate : 0, left, sizeof left);
    std::fprintf(stderr, "\rpositions %lld / %lld  %.0f pos/s  left %s   ", (long long)written,
                 (long long)o.positions, rate, left);
    std::fflush(stderr);
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
  }
  const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (failed) {
    std::fprintf(stderr, "\nvelmora_datagen: %d worker(s) failed; shards kept\n", failed);
    return 1;
  }
  if (join_shards(o, workers) != 0) {
    std::fprintf(stderr, "\nvelmora_datagen: cannot write %s\n", o.out);
    return 1;
  }
  std::fprintf(stderr, "\rpositions %lld written to %s in %.1f s (%.0f pos/s, %d workers)\n",
               (long long)o.positions, o.out, elapsed, o.positions / elapsed, workers);
  return 0;
}
