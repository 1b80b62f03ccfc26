/*
 * Spreads a generation run over forked worker processes and merges what they write.
 * parse_generator_options fills the shared options, and run_worker_pool then gives each child a
 * share of the positions, a shard path of its own and a slot of counters in shared memory. The
 * parent polls for ended children and prints progress from those counters. Shards are joined only
 * when every worker has exited with 0; otherwise they stay on disk.
 */
#include "tools/common/worker_pool.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <new>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "tools/datagen/training_record.h"

namespace {

// Three digits are a minimum width: worker 7 gives ".shard-007", worker 1000 ".shard-1000".
std::string shard_path(const char* out, int i) {
  char suffix[32];
  std::snprintf(suffix, sizeof suffix, ".shard-%03d", i);
  return std::string(out) + suffix;
}

// Appends the shards to the output in worker order.
int join_shards(const worker_pool* pool, int workers) {
  FILE* out = std::fopen(pool->run->out, "wb");
  if (!out) return -1;
  static char buffer[1 << 20];
  for (int i = 0; i < workers; ++i) {
    const std::string path = shard_path(pool->run->out, i);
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
  // Closing writes out the last buffered bytes, so a full disk may show only here. The shards are
  // removed after this check, while a failed join leaves them in place.
  if (std::fclose(out) != 0) return -1;
  if (!pool->run->keep_shards)
    for (int i = 0; i < workers; ++i) std::remove(shard_path(pool->run->out, i).c_str());
  return 0;
}

void format_duration(double seconds, char* out, size_t size) {
  if (seconds < 0) seconds = 0;
  // Adding a half rounds to the nearest second: 3661.6 becomes 3662 and prints as "1:01:02".
  const long s = (long)(seconds + 0.5);
  std::snprintf(out, size, "%ld:%02ld:%02ld", s / 3600, (s / 60) % 60, s % 60);
}

// The search figures of the finished games, as "N nodes/move  depth D  hard
// stops P %"; empty before the first game with searches.
void format_search_figures(const worker_progress* progress, int workers, char* out, size_t size) {
  // Relaxed loads are enough because the sums are only displayed. While workers run, the four
  // totals may be slightly out of step with each other.
  int64_t searches = 0, nodes = 0, depths = 0, hard_stops = 0;
  for (int i = 0; i < workers; ++i) {
    searches += progress[i].searches.load(std::memory_order_relaxed);
    nodes += progress[i].nodes.load(std::memory_order_relaxed);
    depths += progress[i].depths.load(std::memory_order_relaxed);
    hard_stops += progress[i].hard_stops.load(std::memory_order_relaxed);
  }
  // This avoids a division by zero, and the empty text tells the callers to print no figures.
  if (searches == 0) {
    out[0] = '\0';
    return;
  }
  std::snprintf(out, size, "%.0f nodes/move  depth %.2f  hard stops %.2f %%", (double)nodes / searches,
                (double)depths / searches, 100.0 * hard_stops / searches);
}

void show_progress(const worker_pool* pool, const worker_progress* progress, int workers, double elapsed) {
  int64_t written = 0, games = 0;
  for (int i = 0; i < workers; ++i) {
    written += progress[i].positions.load(std::memory_order_relaxed);
    games += progress[i].games.load(std::memory_order_relaxed);
  }
  const double rate = elapsed > 0 ? written / elapsed : 0;
  char left[32];
  format_duration(rate > 0 ? (pool->run->positions - written) / rate : 0, left, sizeof left);
  if (pool->show_games) std::fprintf(stderr, "\rgames %lld  ", (long long)games);
  else std::fprintf(stderr, "\r");
  std::fprintf(stderr, "positions %lld / %lld  %.0f pos/s  left %s", (long long)written,
               (long long)pool->run->positions, rate, left);
  char figures[128];
  format_search_figures(progress, workers, figures, sizeof figures);
  if (pool->show_games && figures[0]) std::fprintf(stderr, "  %s", figures);
  // The next line starts over at the carriage return, so these blanks cover the tail of a slightly
  // longer earlier one.
  std::fprintf(stderr, "   ");
  std::fflush(stderr);
}

// Returns 1 when the option was taken, with the cursor on its last word. A known option with a bad
// value gives 0 like an unknown one, so the caller offers it to the program's own options next.
int take_pool_option(argument_cursor* c, pool_options* o) {
  const char* a = c->argv[c->i];
  long long n = 0;
  if (!std::strcmp(a, "--out")) return take_text(c, &o->out);
  if (!std::strcmp(a, "--keep-shards")) return o->keep_shards = true;
  if (!std::strcmp(a, "--positions") && take_whole_number(c, 1, 4000000000LL, &n)) {
    o->positions = n;
    return 1;
  }
  if (!std::strcmp(a, "--workers") && take_whole_number(c, 1, 1024, &n)) {
    o->workers = (int)n;
    return 1;
  }
  if (!std::strcmp(a, "--seed") && take_whole_number(c, 0, 0x7fffffffffffffffLL, &n)) {
    o->seed = (uint64_t)n;
    return 1;
  }
  return 0;
}

}  // namespace

int parse_generator_options(int argc, char** argv, const char* program, pool_options* pool,
                            int (*take_option)(argument_cursor* c, void* context), void* context) {
  // The loop steps over the option word, and the take_ functions step over its value only on
  // success. After a bad value the cursor therefore still points at the option, which the message
  // then names.
  for (argument_cursor c{argc, argv, 1}; c.i < argc; ++c.i) {
    if (take_pool_option(&c, pool) || take_option(&c, context)) continue;
    std::fprintf(stderr, "%s: bad or incomplete argument '%s'\n", program, argv[c.i]);
    return 0;
  }
  // A missing --out or --positions returns 0 without a message from here.
  return pool->out && pool->positions > 0;
}

int run_worker_pool(const worker_pool* pool) {
  // A count of 0 means one worker per hardware thread. hardware_concurrency may itself return 0
  // when it cannot tell, hence the lower bound.
  int workers = pool->run->workers ? pool->run->workers : (int)std::thread::hardware_concurrency();
  if (workers < 1) workers = 1;
  // With no more workers than positions, no share is ever 0.
  if (workers > pool->run->positions) workers = (int)pool->run->positions;

  // A shared mapping stays common to parent and children after fork. In ordinary memory each child
  // would count in its own copy and the parent would see only zeros.
  void* shared =
      mmap(nullptr, sizeof(worker_progress) * workers, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  if (shared == MAP_FAILED) {
    std::perror(pool->program);
    return 1;
  }
  worker_progress* progress = static_cast<worker_progress*>(shared);
  for (int i = 0; i < workers; ++i) new (&progress[i]) worker_progress{{0}, {0}, {0}, {0}, {0}, {0}};

  std::vector<pid_t> children;
  const pid_t parent = getpid();
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < workers; ++i) {
    // The first workers take the remainder, one each: 10 positions for 4 workers are split 3, 3,
    // 2, 2.
    const int64_t share = pool->run->positions / workers + (i < pool->run->positions % workers ? 1 : 0);
    const std::string path = shard_path(pool->run->out, i);
    // Text still buffered at the fork would be copied into the child and could be printed twice.
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid < 0) {
      std::perror(pool->program);
      for (pid_t c : children) kill(c, SIGTERM);
      return 1;
    }
    if (pid == 0) {
      // A worker ends with the parent (stopped by a signal, say) rather
      // than play on unseen.
      prctl(PR_SET_PDEATHSIG, SIGTERM);
      // The parent may have ended between fork and prctl, in which case no signal would come; a
      // changed parent id shows it.
      if (getppid() != parent) _exit(1);
      // The engine prints loading lines; a worker keeps standard output quiet.
      const int null_fd = open("/dev/null", O_WRONLY);
      if (null_fd >= 0) dup2(null_fd, 1);
      // _exit skips exit handlers and does not flush stdio buffers, so the work function has to
      // flush or close its shard before it returns.
      _exit(pool->work(pool->context, i, share, path.c_str(), &progress[i]) == 0 ? 0 : 1);
    }
    children.push_back(pid);
  }

  // The line is refreshed once a second; the workers' ends are seen sooner.
  int running = workers, failed = 0;
  for (int tick = 0; running > 0; ++tick) {
    int status = 0;
    const pid_t done = waitpid(-1, &status, WNOHANG);
    if (done > 0) {
      --running;
      // A worker killed by a signal counts as failed, just like one with a nonzero status.
      if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) ++failed;
      // Skipping the sleep lets several workers that ended together be collected at once.
      continue;
    }
    if (tick % 10 == 0)
      show_progress(pool, progress, workers,
                    std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  int64_t games = 0;
  for (int i = 0; i < workers; ++i) games += progress[i].games.load();
  char figures[128];
  // The figures are formatted before munmap, since the counters cannot be read after it.
  format_search_figures(progress, workers, figures, sizeof figures);
  munmap(shared, sizeof(worker_progress) * workers);
  if (failed) {
    std::fprintf(stderr, "\n%s: %d worker(s) failed; shards kept\n", pool->program, failed);
    return 1;
  }
  if (join_shards(pool, workers) != 0) {
    std::fprintf(stderr, "\n%s: cannot write %s\n", pool->program, pool->run->out);
    return 1;
  }
  std::fprintf(stderr, "\rpositions %lld written to %s in %.1f s (%.0f pos/s, %d workers",
               (long long)pool->run->positions, pool->run->out, elapsed, pool->run->positions / elapsed, workers);
  if (pool->show_games) std::fprintf(stderr, ", %lld games", (long long)games);
  std::fprintf(stderr, ")\n");
  if (pool->show_games && figures[0]) std::fprintf(stderr, "searches: %s\n", figures);
  return 0;
}
