#include <gtest/gtest.h>
#include <chrono>
#include <cstdio>
#include "board/board.h"
#include "board/movetext.h"
#include "front/settings.h"
#include "search/driver.h"
#include "search/ordering.h"
#include "tests/support/engine_setup.h"

static const char* bench[5] = {
 "1rb2rk1/p4ppp/1p1qp1n1/3n2N1/2pP4/2P3P1/PPQ2PBP/R1B1R1K1 w - -",
 "r1bq1rk1/pp3ppp/2n1pn2/2bp4/2P5/2N1PN2/PP1B1PPP/R2QKB1R w KQ -",
 "2r2rk1/1bq1bppp/p2ppn2/1p6/3NP3/1BN1B3/PPP2PPP/2RQ1RK1 w - -",
 "r1bq1rk1/pp1n1ppp/2p1pn2/8/2BP4/2N1PN2/PP3PPP/R1BQ1RK1 w - -",
 "r2q1rk1/pp2bppp/2n1pn2/2bp4/2P5/2N1PN2/PP1B1PPP/R2QKB1R w KQ -"};

TEST(Explore, Depths) {
  init_engine_for_tests();
  for (int nn = 0; nn < 2; ++nn)
  for (int d = 6; d <= 12; d += 2) {
    use_nn = nn;
    uint64_t total = 0;
    auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < 5; ++i) {
      setup_fen(bench[i]);
      time_budget_ms = no_time_limit; search_mode = 1; max_search_depth = d; protocol_mode = 0; post_thinking = 0;
      find_best_move();
      total += node_count;
      format_move_text(pv_table[0][0]);
      printf("nn%d d%d pos%d nodes %llu best %s\n", nn, d, i, (unsigned long long)node_count, move_text_buffer);
    }
    double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    printf("nn%d d%d total %llu  %.0f ms  %.0f nps\n", nn, d, (unsigned long long)total, ms, total / ms * 1000);
  }
}
