// Perft counts against published values: the start position and the
// standard positions that exercise castling, en passant, promotions and
// checks. Every leaf is made and taken back.
#include <gtest/gtest.h>

#include "board/movegen.h"
#include "board/movetext.h"
#include "runtime/settings.h"
#include "tests/support/engine_setup.h"

namespace {

// Counts the leaves of the move tree and compares them with known totals. Each table row becomes
// its own test, which sets up the position and runs perft_nodes to the row's depth. Two further
// tests count with use_nn off and from a ply close to max_ply. Both change engine globals that
// other tests share, so they put them back.
struct perft_case {
  const char* name;
  const char* fen;
  int depth;
  uint64_t nodes;
};

// Start position totals grow as 20 first moves times 20 replies, which gives 400 at depth 2. The
// two promotions rows are one position with the colours swapped, so a rule that works for one side
// only breaks their equal counts.
const perft_case perft_cases[] = {
    {"start_d1", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 1, 20},
    {"start_d2", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 2, 400},
    {"start_d3", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 3, 8902},
    {"start_d4", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 4, 197281},
    {"start_d5", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 5, 4865609},
    {"kiwipete_d4", "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", 4, 4085603},
    {"rook_endgame_d5", "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1", 5, 674624},
    {"promotions_d4", "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1", 4, 422333},
    {"promotions_mirrored_d4", "r2q1rk1/pP1p2pp/Q4n2/bbp1p3/Np6/1B3NBn/pPPP1PPP/R3K2R b KQ - 0 1", 4, 422333},
    {"talkchess_d4", "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8", 4, 2103487},
    {"middlegame_d4", "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10", 4, 3894594},
    {"illegal_ep_pinned_rook", "3k4/3p4/8/K1P4r/8/8/8/8 b - - 0 1", 6, 1134888},
    {"illegal_ep_bishop", "8/8/4k3/8/2p5/8/B2P2K1/8 w - - 0 1", 6, 1015133},
    {"ep_gives_check", "8/8/1k6/2b5/2pP4/8/5K2/8 b - d3 0 1", 6, 1440467},
    {"short_castle_gives_check", "5k2/8/8/8/8/8/8/4K2R w K - 0 1", 6, 661072},
    {"long_castle_gives_check", "3k4/8/8/8/8/8/8/R3K3 w Q - 0 1", 6, 803711},
    {"castle_rights", "r3k2r/1b4bq/8/8/8/8/7B/R3K2R w KQkq - 0 1", 4, 1274206},
    {"castling_prevented", "r3k2r/8/3Q4/8/8/5q2/8/R3K2R b KQkq - 0 1", 4, 1720476},
    {"promote_out_of_check", "2K2r2/4P3/8/8/8/8/8/3k4 w - - 0 1", 6, 3821001},
    {"discovered_check", "8/8/1P2K3/8/2n5/1q6/8/5k2 b - - 0 1", 5, 1004658},
    {"promote_to_give_check", "4k3/1P6/8/8/8/8/K7/8 w - - 0 1", 6, 217342},
    {"underpromote_to_give_check", "8/P1k5/K7/8/8/8/8/8 w - - 0 1", 6, 92683},
    {"self_stalemate", "K1k5/8/P7/8/8/8/8/8 w - - 0 1", 6, 2217},
    {"stalemate_and_mate", "8/k1P5/8/1K6/8/8/8/8 w - - 0 1", 7, 567584},
    {"stalemate_and_mate_2", "8/8/2k5/5q2/5n2/8/5K2/8 b - - 0 1", 4, 23527},
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// perft_case; otherwise a failure prints the struct as raw bytes.
void PrintTo(const perft_case& c, std::ostream* os) { *os << c.fen << " depth " << c.depth; }

class PerftTest : public ::testing::TestWithParam<perft_case> {};

TEST_P(PerftTest, MatchesPublishedCount) {
  const perft_case& c = GetParam();
  setup_fen(c.fen);
  EXPECT_EQ(perft_nodes(c.depth), c.nodes);
}

// The row name ends the test name, so it must be unique and hold just letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Published, PerftTest, ::testing::ValuesIn(perft_cases),
                         [](const ::testing::TestParamInfo<perft_case>& info) { return std::string(info.param.name); });

// The same counts must come out while the hand-crafted sums are kept too.
TEST(PerftHceMode, KiwipeteCountsMatchInBothModes) {
  setup_fen("r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1");
  use_nn = 0;
  const uint64_t hce = perft_nodes(3);
  // Set back before the check, so tests that run later in this process find use_nn at 1.
  use_nn = 1;
  EXPECT_EQ(hce, 97862u);
}

// A depth beyond the move stack's plies is cut to what the stack still
// holds instead of running off its end.
TEST(PerftBounds, DepthIsCutAtTheLastPly) {
  setup_fen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
  ply = max_ply - 2;
  // Move generation starts writing at this index, and no earlier ply has filled it in here.
  ply_move_start[ply] = 0;
  // Two plies are left, so depth 200 becomes 2: 20 * 20 = 400.
  EXPECT_EQ(perft_nodes(200), 400u);
  ply = 0;
  // At depth 0 the position itself is the single leaf.
  EXPECT_EQ(perft_nodes(0), 1u);
}

}  // namespace
