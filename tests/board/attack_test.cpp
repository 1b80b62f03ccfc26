// The check test from the last move's squares against the full attack test,
// at every node of move trees that hold direct and discovered checks, checks
// by castling, en passant and promotion, and positions after a null move.
#include <gtest/gtest.h>

#include <cstdint>

#include "board/attack.h"
#include "board/board.h"
#include "board/makemove.h"
#include "board/movegen.h"
#include "tests/support/engine_setup.h"

namespace {

struct check_counts {
  uint64_t nodes = 0;
  uint64_t checks = 0;
  uint64_t mismatches = 0;
};

void compare_at_node(check_counts& counts) {
  const int full = in_check(side_to_move);
  ++counts.nodes;
  counts.checks += full;
  if (side_to_move_checked_by_last_move() != full) ++counts.mismatches;
  // A null move hands the move over without a record: the last record is
  // then the move of the side to move. Only a side out of check passes.
  if (!full) {
    side_to_move ^= 1;
    side_not_to_move ^= 1;
    if (side_to_move_checked_by_last_move() != in_check(side_to_move)) ++counts.mismatches;
    side_to_move ^= 1;
    side_not_to_move ^= 1;
  }
}

void walk(int depth, check_counts& counts) {
  compare_at_node(counts);
  if (depth == 0) return;
  generate_moves();
  const int first = ply_move_start[ply], last = ply_move_start[ply + 1];
  for (int i = first; i < last; ++i) {
    if (!apply_move(move_stack[i].move)) continue;
    walk(depth - 1, counts);
    undo_move();
  }
}

struct tree_case {
  const char* fen;
  int depth;
};

TEST(CheckFromLastMove, AgreesWithTheFullTestAtEveryNode) {
  const tree_case cases[] = {
      {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", 3},
      {"rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8", 3},
      {"8/8/1P2K3/8/2n5/1q6/8/5k2 b - - 0 1", 4},
      {"8/8/1k6/2b5/2pP4/8/5K2/8 b - d3 0 1", 5},
      {"5k2/8/8/8/8/8/8/4K2R w K - 0 1", 4},
      {"4k3/1P6/8/8/8/8/K7/8 w - - 0 1", 5},
      {"r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1", 3},
      {"8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1", 4},
      {"4k3/8/8/8/8/8/4N3/4R1K1 b - - 0 1", 2},
  };
  for (const tree_case& c : cases) {
    setup_fen(c.fen);
    check_counts counts;
    walk(c.depth, counts);
    EXPECT_EQ(counts.mismatches, 0u) << c.fen;
    EXPECT_GT(counts.checks, 0u) << c.fen;
  }
}

}  // namespace
