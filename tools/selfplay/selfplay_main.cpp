// velmora_selfplay: training positions from games the engine plays against
// itself with its own search at a fixed depth or with a node limit per move
// (see training_record.h for the file format), one worker process per core.
//
//   velmora_selfplay --out FILE --positions N [--depth D] [--nodes N] [--workers W] [--seed S]
//                    [--openings FILE] [--random-plies N] [--handicap-fraction F]
//                    [--network FILE | --hce] [--hash MB] [--all-positions]
//                    [--max-plies N] [--win-score N] [--win-plies N]
//                    [--draw-score N] [--draw-plies N] [--draw-move N] [--keep-shards]
//
// Each game starts from a random line of the openings file (or the start
// position), or with the chance F from the start position with material
// removed, and continues with N random legal plies. From there the search
// plays both sides; every searched position that is quiet (side to move
// not in check, best move neither a capture nor a promotion, no mate score)
// is written with the search score and the game's result, both from the
// side to move's view. A move's search runs to depth D (8 by default); with
// --nodes N it starts no iteration once N nodes are spent and stops at
// selfplay_hard_node_factor times N, to depth D when --depth is given too
// (else without a depth limit). --all-positions writes every searched position
// (mate scores as 0). A game ends by the rules (mate, stalemate, fifty
// moves, threefold repetition, dead material), as a draw after --max-plies
// searched plies, or by adjudication (see adjudication.h).
//
// Worker i writes FILE.shard-i with its seed derived from S and i, so a run
// is reproducible for the same seed and worker count.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "search/control.h"
#include "tools/common/option_values.h"
#include "tools/common/worker_pool.h"
#include "tools/selfplay/openings.h"
#include "tools/selfplay/selfplay_game.h"

namespace {

struct options {
  pool_options run;
  const char* openings_path = nullptr;
  const char* network_path = nullptr;
  int network_on = 1;
  int hash_mb = 16;
  std::vector<std::string> openings;
  selfplay_settings game{8, 4, 0.0, 400, false, {1000, 8, 10, 12, 40}, nullptr, 0};
  bool depth_given = false;
};

void usage() {
  std::fprintf(stderr,
               "usage: velmora_selfplay --out FILE --positions N [--depth D] [--nodes N] [--workers W] [--seed S]\n"
               "       [--openings FILE] [--random-plies N] [--handicap-fraction F]\n"
               "       [--network FILE | --hce] [--hash MB] [--all-positions] [--max-plies N]\n"
               "       [--win-score N] [--win-plies N] [--draw-score N] [--draw-plies N]\n"
               "       [--draw-move N] [--keep-shards]\n");
}

// The generator's own options.
int take_selfplay_option(argument_cursor* c, void* context) {
  options* o = static_cast<options*>(context);
  const char* a = c->argv[c->i];
  long long n = 0;
  double f = 0;
  if (!std::strcmp(a, "--depth") && take_whole_number(c, 1, 64, &n)) {
    o->game.depth = (int)n;
    o->depth_given = true;
  } else if (!std::strcmp(a, "--nodes") && take_whole_number(c, 1, 1000000000, &n)) {
    o->game.nodes = (uint64_t)n;
  } else if (!std::strcmp(a, "--openings") && take_text(c, &o->openings_path)) {
  } else if (!std::strcmp(a, "--random-plies") && take_whole_number(c, 0, selfplay_random_plies_limit, &n)) {
    o->game.random_plies = (int)n;
  } else if (!std::strcmp(a, "--handicap-fraction") && take_real_number(c, 0, 1, &f)) {
    o->game.handicap_fraction = f;
  } else if (!std::strcmp(a, "--network") && take_text(c, &o->network_path)) {
  } else if (!std::strcmp(a, "--hce")) {
    o->network_on = 0;
  } else if (!std::strcmp(a, "--hash") && take_whole_number(c, 1, 4096, &n)) {
    o->hash_mb = (int)n;
  } else if (!std::strcmp(a, "--all-positions")) {
    o->game.all_positions = true;
  } else if (!std::strcmp(a, "--max-plies") && take_whole_number(c, 1, selfplay_ply_cap_limit, &n)) {
    o->game.max_plies = (int)n;
  } else if (!std::strcmp(a, "--win-score") && take_whole_number(c, 1, 32000, &n)) {
    o->game.adjudication.win_score = (int)n;
  } else if (!std::strcmp(a, "--win-plies") && take_whole_number(c, 0, 1000, &n)) {
    o->game.adjudication.win_plies = (int)n;
  } else if (!std::strcmp(a, "--draw-score") && take_whole_number(c, 0, 32000, &n)) {
    o->game.adjudication.draw_score = (int)n;
  } else if (!std::strcmp(a, "--draw-plies") && take_whole_number(c, 0, 1000, &n)) {
    o->game.adjudication.draw_plies = (int)n;
  } else if (!std::strcmp(a, "--draw-move") && take_whole_number(c, 0, 10000, &n)) {
    o->game.adjudication.draw_from_move = (int)n;
  } else {
    return 0;
  }
  return 1;
}

// Worker i: plays games with its own seed and writes their records to its
// shard until its share is written (the last game's records are cut there).
int selfplay_work(void* context, int index, int64_t share, const char* shard, worker_progress* progress) {
  options& o = *static_cast<options*>(context);
  random_stream r;
  seed_random(&r, worker_seed(o.run.seed, index));
  FILE* out = std::fopen(shard, "wb");
  if (!out) return -1;
  static selfplay_game game;
  int64_t written = 0;
  while (written < share) {
    if (play_selfplay_game(&o.game, &r, &game) != 0) {
      std::fclose(out);
      return -1;
    }
    int n = game.record_count;
    if (n > share - written) n = (int)(share - written);
    if (n > 0 && std::fwrite(game.records, sizeof(training_record), n, out) != (size_t)n) {
      std::fclose(out);
      return -1;
    }
    written += n;
    progress->positions.store(written, std::memory_order_relaxed);
    progress->games.fetch_add(1, std::memory_order_relaxed);
    progress->searches.fetch_add(game.searches, std::memory_order_relaxed);
    progress->nodes.fetch_add((int64_t)game.nodes, std::memory_order_relaxed);
    progress->depths.fetch_add(game.depths, std::memory_order_relaxed);
    progress->hard_stops.fetch_add(game.hard_stops, std::memory_order_relaxed);
  }
  return std::fclose(out) == 0 ? 0 : -1;
}

}  // namespace

int main(int argc, char** argv) {
  static options o;
  if (!parse_generator_options(argc, argv, "velmora_selfplay", &o.run, take_selfplay_option, &o)) {
    usage();
    return 2;
  }
  if (o.network_path && !o.network_on) {
    std::fprintf(stderr, "velmora_selfplay: --network and --hce exclude each other\n");
    usage();
    return 2;
  }
  // A node limit alone leaves the depth open.
  if (o.game.nodes && !o.depth_given) o.game.depth = max_depth;
  // The engine is prepared once here; the workers inherit it.
  if (init_selfplay_engine(o.network_path, o.network_on, o.hash_mb) != 0) {
    std::fprintf(stderr, "velmora_selfplay: cannot load the network %s\n",
                 o.network_path ? o.network_path : "compiled in");
    return 1;
  }
  if (o.openings_path) {
    if (read_openings(o.openings_path, &o.openings) < 0) {
      std::fprintf(stderr, "velmora_selfplay: cannot read %s\n", o.openings_path);
      return 1;
    }
    for (size_t i = 0; i < o.openings.size(); ++i)
      if (!selfplay_start_accepted(o.openings[i].c_str())) {
        std::fprintf(stderr, "velmora_selfplay: %s: position %zu is not a legal set-up: %s\n", o.openings_path, i + 1,
                     o.openings[i].c_str());
        return 1;
      }
    if (o.openings.empty()) {
      std::fprintf(stderr, "velmora_selfplay: %s holds no positions\n", o.openings_path);
      return 1;
    }
    o.game.openings = &o.openings;
  }
  const worker_pool pool{"velmora_selfplay", &o.run, true, selfplay_work, &o};
  return run_worker_pool(&pool);
}
