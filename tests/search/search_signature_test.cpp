// The search is deterministic: one position, settings and depth give one
// best move, score and node count, whatever ran before it and whichever
// instruction level the build uses. The node count of a fixed-depth search
// over the five bench positions is recorded here as the engine's signature,
// so that every change of search behaviour shows up as a changed figure.
// Such a change is made deliberately: update the figure and give the reason
// in the commit message.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "board/movegen.h"
#include "eval/evaluate.h"
#include "front/bench.h"
#include "runtime/settings.h"
#include "nn/network.h"
#include "search/driver.h"
#include "search/ordering.h"
#include "search/search.h"
#include "tests/support/engine_setup.h"

namespace {

struct search_outcome {
  packed_move best, ponder;
  int score;
  uint64_t nodes;
  bool operator==(const search_outcome&) const = default;
};

// The score the last root search gave the chosen move (its root record).
int root_score_of(packed_move m) {
  for (int i = 0; i < root_move_count; ++i)
    if (root_moves[i].move == m) return root_moves[i].score;
  return 0;
}

// A fixed-depth search as the bench runs it: console dialect, no thinking
// output, no time limit.
search_outcome search_at_depth(const char* fen, int depth, int network) {
  init_engine_for_tests();
  set_evaluation_mode(network);
  setup_fen(fen);
  protocol_mode = 0;
  post_thinking = 0;
  search_mode = 1;
  time_budget_ms = no_time_limit;
  max_search_depth = depth;
  find_best_move();
  search_mode = 0;
  return {pv_table[0][0], pv_table[0][1], root_score_of(pv_table[0][0]), node_count};
}

// The values a search carries over from earlier searches are put back to
// their start-up values, so that the signature is that of a freshly started
// engine whatever tests ran before in this program.
void start_from_fresh_engine() { reset_learned_search_state(); }

uint64_t bench_signature(int depth, int network, uint64_t per_position[5]) {
  start_from_fresh_engine();
  uint64_t total = 0;
  for (int i = 0; i < 5; ++i) {
    per_position[i] = search_at_depth(bench_positions[i], depth, network).nodes;
    total += per_position[i];
  }
  set_evaluation_mode(1);
  return total;
}

std::string describe(const uint64_t per_position[5]) {
  char text[128];
  std::snprintf(text, sizeof text, " %llu %llu %llu %llu %llu", (unsigned long long)per_position[0],
                (unsigned long long)per_position[1], (unsigned long long)per_position[2],
                (unsigned long long)per_position[3], (unsigned long long)per_position[4]);
  return text;
}

// FNV-1a over the compiled-in network image: names the network a
// network-on figure was recorded with.
uint64_t network_checksum() {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(&builtin_network_image);
  uint64_t h = 0xcbf29ce484222325ULL;
  for (size_t i = 0; i < nn_image_size; ++i) h = (h ^ p[i]) * 0x100000001b3ULL;
  return h;
}

}  // namespace

// The same search again, after searches of other positions in between, with
// either evaluation: nothing left behind by earlier searches (tables, ordering
// state, evaluation statistics) changes the move, the score or the work done.
TEST(SearchDeterminism, RepeatedSearchGivesSameMoveScoreAndNodes) {
  struct case_row {
    const char* fen;
    int depth;
  } const cases[] = {
      {bench_positions[0], 9},
      {"r1bqk2r/pppp1ppp/2n5/2b1p3/2B1n3/2N2N2/PPPP1PPP/R1BQK2R w KQkq - 0 1", 8},
      {"8/6P1/8/8/8/k7/1p6/3K4 w - - 0 1", 10},
  };
  for (int network = 0; network <= 1; ++network) {
    for (const case_row& c : cases) {
      const int depth = network ? c.depth - 2 : c.depth;
      const search_outcome first = search_at_depth(c.fen, depth, network);
      search_at_depth(bench_positions[3], depth, network);
      search_at_depth("7K/8/k1P5/7p/8/8/8/8 w - - 0 1", depth + 4, 1 - network);
      const search_outcome again = search_at_depth(c.fen, depth, network);
      EXPECT_EQ(first, again) << c.fen << " network " << network << ": nodes " << first.nodes << " then " << again.nodes
                              << ", score " << first.score << " then " << again.score;
      EXPECT_NE(first.best, no_move) << c.fen;
    }
  }
  set_evaluation_mode(1);
}

// Signature of the search with the network off: it depends on the search,
// the quick evaluation and the hand-crafted evaluation with its compiled-in
// material statistics (data/material_stats.bin). The node counts are the same in the
// AVX2, SSE4.1 and portable builds (CI runs this test in each).
TEST(SearchSignature, BenchNodesNetworkOff) {
  uint64_t nodes[5];
  const uint64_t total = bench_signature(10, 0, nodes);
  std::printf("search signature, network off, depth 10: %llu nodes\n", (unsigned long long)total);
  EXPECT_EQ(total, 828187u) << "bench positions at depth 10, network off:" << describe(nodes);
}

// Signature with the network on. It depends on the compiled-in network as
// well, so the figure changes whenever the compiled-in network changes; it
// is then recorded anew together with the network's checksum. A build uses
// the trained network when data/750-s_eval-65.nn is there and otherwise the
// untrained placeholder generated at build time, so both are recorded.
TEST(SearchSignature, BenchNodesNetworkOn) {
#if VELMORA_NETWORK_TRAINED
  const uint64_t recorded_network = 0xe17bfca9b2d08ff0ULL, recorded_nodes = 50362;
#else
  const uint64_t recorded_network = 0x7aea17a76ccb62cdULL, recorded_nodes = 445572;
#endif
  uint64_t nodes[5];
  const uint64_t total = bench_signature(7, 1, nodes);
  std::printf("search signature, network on, depth 7: %llu nodes\n", (unsigned long long)total);
  EXPECT_EQ(network_checksum(), recorded_network)
      << std::hex << "the compiled-in network is not the one the figure below was recorded with; record checksum 0x"
      << network_checksum() << std::dec << " and the new figure " << total;
  EXPECT_EQ(total, recorded_nodes) << "bench positions at depth 7, network on:" << describe(nodes);
}
