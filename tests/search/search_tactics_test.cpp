// Tactical positions with known best moves, solved by fixed-depth searches:
// mates in one to four (and being mated), winning captures, a stalemate
// trap and promotion races. Mates are found with either evaluation and are
// reported with their distance; the other positions are searched with the
// network off, because the compiled-in network is still untrained.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "board/movetext.h"
#include "eval/evaluate.h"
#include "runtime/settings.h"
#include "search/driver.h"
#include "search/ordering.h"
#include "tests/support/engine_setup.h"

namespace {

struct tactic {
  const char* name;
  const char* fen;
  int depth;
  const char* best;  // the move that solves it
  int mate;          // mate in this many moves (negative: mated), 0 for none
  int low, high;     // otherwise the score lies in low..high
};

const tactic mates[] = {
    {"back-rank mate in 1", "6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1", 3, "a1a8", 1, 0, 0},
    {"queen takes f7, mate in 1", "r1bqkb1r/pppp1ppp/2n2n2/4p2Q/2B1P3/8/PPPP1PPP/RNB1K1NR w KQkq - 4 4", 3, "h5f7", 1,
     0, 0},
    {"black back-rank mate in 1", "3r2k1/8/8/8/8/8/5PPP/6K1 b - - 0 1", 3, "d8d1", 1, 0, 0},
    // The third self-play network's search sees the bishop check from depth 5.
    {"bishop check then knight mate, mate in 2", "rn1qkbnr/ppp2ppp/3p4/4N3/2B1P1b1/2N5/PPPP1PPP/R1BbK2R w KQkq - 0 6",
     5, "c4f7", 2, 0, 0},
    {"knight sacrifice opens f7, mate in 2", "r2qkb1r/pp2nppp/3p4/2pNN1B1/2BnP3/3P4/PPP2PPP/R2bK2R w KQkq - 1 10", 8,
     "d5f6", 2, 0, 0},
    // The self-play networks' search sees the queen sacrifice from depth 11.
    {"queen sacrifice then rook mate, mate in 2", "r1b2k1r/ppp1bppp/8/1B1Q4/5q2/2P5/PPP2PPP/R3R1K1 w - - 1 1", 12,
     "d5d8", 2, 0, 0},
    // Generations 5 to 7 see it from depth 11, generation 8 from depth 12,
    // generation 9 from depth 13, generations 10 to 16 by depth 13,
    // generation 17 from depth 14.
    {"queen sacrifice on h8, mate in 3", "r1b3kr/ppp1Bp1p/1b6/n2P4/2p3q1/2Q2N2/P4PPP/RN2R1K1 w - - 1 1", 14, "c3h8", 3,
     0, 0},
    {"knight takes f7, mate in 4", "r1bk3r/pppq1ppp/5n2/4N1N1/2Bp4/Bn6/P4PPP/4R1K1 w - - 1 15", 10, "e5f7", 4, 0, 0},
    {"only move, then mated in 1", "7k/5Q2/6K1/8/p7/8/8/8 b - - 0 1", 3, "a4a3", -1, 0, 0},
};

const tactic network_off_tactics[] = {
    {"rook takes the loose queen", "4k3/8/8/3q4/8/8/3R4/4K3 w - - 0 1", 6, "d2d5", 0, 300, 900},
    {"knight takes the centre knight", "r1bqk2r/pppp1ppp/2n5/2b1p3/2B1n3/2N2N2/PPPP1PPP/R1BQK2R w KQkq - 0 1", 8,
     "c3e4", 0, 150, 600},
    {"knight takes the last rook: a drawn bare-minor ending", "1k6/8/8/3r4/8/4N3/8/4K3 w - - 0 1", 6, "e3d5", 0, -50,
     50},
    {"stalemate trap: promoting at once stalemates, the king step wins", "8/5P2/8/8/8/8/p7/k1K5 w - - 0 1", 6, "c1d2",
     0, 1, 900},
    {"promotion race: promote first", "8/1P6/8/8/8/8/6pk/K7 w - - 0 1", 6, "b7b8q", 0, 300, 2000},
    {"promotion race: stop the pawn before promoting", "8/6P1/8/8/8/k7/1p6/3K4 w - - 0 1", 6, "d1c2", 0, 300, 2000},
    // The passed-pawn race terms make both pawns look unstoppable; the draw
    // shows from depth 11.
    {"promotion race: the king chases both pawns (Reti)", "7K/8/k1P5/7p/8/8/8/8 w - - 0 1", 12, "h8g7", 0, -50, 50},
};

// The score the last root search gave the move (its root record).
int root_score_of(packed_move m) {
  for (int i = 0; i < root_move_count; ++i)
    if (root_moves[i].move == m) return root_moves[i].score;
  return -20000;
}

// The last thinking line the search printed that carries a score.
std::string last_score_line(const std::string& output) {
  std::string last;
  size_t start = 0;
  while (start < output.size()) {
    size_t end = output.find('\n', start);
    if (end == std::string::npos) end = output.size();
    const std::string line = output.substr(start, end - start);
    if (line.rfind("info depth", 0) == 0 && line.find(" score ") != std::string::npos) last = line;
    start = end + 1;
  }
  return last;
}

struct solved {
  std::string best;
  int score;
  std::string uci_line;
};

// Searches in the UCI dialect (so that the thinking lines show the score as
// an interface sees it) to a fixed depth.
solved solve(const tactic& t, int network) {
  init_engine_for_tests();
  set_evaluation_mode(network);
  setup_fen(t.fen);
  protocol_mode = 2;
  post_thinking = 0;
  search_mode = 1;
  time_budget_ms = no_time_limit;
  max_search_depth = t.depth;
  testing::internal::CaptureStdout();
  find_best_move();
  const std::string output = testing::internal::GetCapturedStdout();
  protocol_mode = 0;
  search_mode = 0;
  set_evaluation_mode(1);
  char text[move_text_size];
  return {format_move_text(pv_table[0][0], text), root_score_of(pv_table[0][0]), last_score_line(output)};
}

// Internal score of a mate in n moves (negative n: mated in -n moves).
int mate_score_for(int n) { return n > 0 ? 10000 - (2 * n - 1) : 2 * -n - 10000; }

class SearchMates : public testing::TestWithParam<int> {};

TEST_P(SearchMates, FoundWithTheRightDistance) {
  const int network = GetParam();
  for (const tactic& t : mates) {
    const solved s = solve(t, network);
    EXPECT_EQ(s.best, t.best) << t.name << " (network " << network << ")";
    EXPECT_EQ(s.score, mate_score_for(t.mate)) << t.name << " (network " << network << ")";
    char expected[32];
    std::snprintf(expected, sizeof expected, " score mate %d ", t.mate);
    EXPECT_NE(s.uci_line.find(expected), std::string::npos) << t.name << " (network " << network << "): " << s.uci_line;
    EXPECT_NE(s.uci_line.find(std::string(" pv ") + t.best), std::string::npos) << t.name << ": " << s.uci_line;
  }
}

INSTANTIATE_TEST_SUITE_P(NetworkOffAndOn, SearchMates, testing::Values(0, 1),
                         [](const testing::TestParamInfo<int>& info) {
                           return std::string(info.param ? "NetworkOn" : "NetworkOff");
                         });

TEST(SearchTactics, KnownBestMovesWithTheNetworkOff) {
  for (const tactic& t : network_off_tactics) {
    const solved s = solve(t, 0);
    EXPECT_EQ(s.best, t.best) << t.name;
    EXPECT_GE(s.score, t.low) << t.name;
    EXPECT_LE(s.score, t.high) << t.name;
  }
}

}  // namespace
