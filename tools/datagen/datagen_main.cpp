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
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "tools/common/option_values.h"
#include "tools/common/worker_pool.h"
#include "tools/datagen/playout.h"

namespace {

struct options {
  pool_options run;
  int sample_percent = 40;
  int handicap_percent = 15;
  int max_plies = 400;
  int max_score = 6000;
};

void usage() {
  std::fprintf(stderr,
               "usage: velmora_datagen --out FILE --positions N [--workers W] [--seed S]\n"
               "       [--sample-percent P] [--handicap-percent P] [--max-plies N]\n"
               "       [--max-score N] [--keep-shards]\n");
}

// The generator's own options.
int take_playout_option(argument_cursor* c, void* context) {
  options* o = static_cast<options*>(context);
  const char* a = c->argv[c->i];
  long long n = 0;
  if (!std::strcmp(a, "--sample-percent") && take_whole_number(c, 1, 100, &n)) o->sample_percent = (int)n;
  else if (!std::strcmp(a, "--handicap-percent") && take_whole_number(c, 0, 100, &n)) o->handicap_percent = (int)n;
  else if (!std::strcmp(a, "--max-plies") && take_whole_number(c, 10, 800, &n)) o->max_plies = (int)n;
  else if (!std::strcmp(a, "--max-score") && take_whole_number(c, 1, 32000, &n)) o->max_score = (int)n;
  else return 0;
  return 1;
}

// Worker i of the pool: plays games with its own seed into its shard.
int playout_work(void* context, int index, int64_t share, const char* shard, worker_progress* progress) {
  const options& o = *static_cast<const options*>(context);
  init_playout_engine();
  playout_settings s;
  s.seed = worker_seed(o.run.seed, index);
  s.positions = share;
  s.path = shard;
  s.sample_percent = o.sample_percent;
  s.handicap_percent = o.handicap_percent;
  s.max_game_plies = o.max_plies;
  s.max_abs_score = o.max_score;
  s.progress = progress;
  return run_playout_worker(&s);
}

}  // namespace

int main(int argc, char** argv) {
  options o;
  if (!parse_generator_options(argc, argv, "velmora_datagen", &o.run, take_playout_option, &o)) {
    usage();
    return 2;
  }
  const worker_pool pool{"velmora_datagen", &o.run, false, playout_work, &o};
  return run_worker_pool(&pool);
}
