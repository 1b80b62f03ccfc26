// Making and taking back moves: legality, castling conditions, rights,
// list order, repetitions and the history bounds.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "board/fen.h"
#include "board/keys.h"
#include "board/makemove.h"
#include "board/movegen.h"
#include "board/movetext.h"
#include "eval/pesto.h"
#include "runtime/settings.h"
#include "nn/accumulator.h"
#include "tests/support/engine_setup.h"

namespace {

TEST(MakeMove, CastlingConditions) {
  struct castle_case {
    const char* fen;
    const char* move;
    int legal;
  } cases[] = {
      {"4k3/8/8/8/8/8/8/4K2R w K - 0 1", "e1g1", 1},
      {"4k3/8/8/8/8/8/4r3/4K2R w K - 0 1", "e1g1", 0},  // king in check
      {"4k3/8/8/8/8/8/8/4KB1R w K - 0 1", "e1g1", 0},   // f1 occupied
      {"4k3/8/8/8/8/8/8/4K1NR w K - 0 1", "e1g1", 0},   // g1 occupied
      {"4k3/8/8/8/8/8/5r2/4K2R w K - 0 1", "e1g1", 0},  // f1 attacked
      {"4k3/8/8/8/8/8/6r1/4K2R w K - 0 1", "e1g1", 0},  // g1 attacked
      {"4k3/8/8/8/8/8/8/RN2K3 w Q - 0 1", "e1c1", 0},   // b1 occupied
      {"4k3/8/8/8/8/8/1r6/R3K3 w Q - 0 1", "e1c1", 1},  // b1 merely attacked
      {"r3k3/8/8/8/8/8/8/4K3 b q - 0 1", "e8c8", 1},
      {"r3k3/8/8/8/8/8/8/3RK3 b q - 0 1", "e8c8", 0},  // d8 attacked
  };
  for (auto& c : cases) {
    setup_fen(c.fen);
    const std::string before = current_fen();
    const uint64_t key = hash_key;
    const nn_accumulator* acc = current_accumulator;
    ASSERT_NE(find_move(c.move), 0u) << c.fen;
    EXPECT_EQ(play(c.move), c.legal) << c.fen;
    if (!c.legal) {
      EXPECT_EQ(current_fen(), before);
      EXPECT_EQ(hash_key, key);
      EXPECT_EQ(current_accumulator, acc);
    }
  }
}

TEST(MakeMove, RightsFollowKingAndRookMoves) {
  struct rights_case {
    const char* fen;
    const char* move;
    int rights;
  } cases[] = {
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "h1h2", 14},
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "e1e2", 12},
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "a1a8", 5},  // captures on a8
      {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", "h8h1", 10},
  };
  for (auto& c : cases) {
    setup_fen(c.fen);
    ASSERT_EQ(play(c.move), 1) << c.fen;
    EXPECT_EQ(castle_rights, c.rights) << c.fen << " " << c.move;
    EXPECT_EQ(hash_key, compute_position_key());
  }
}

TEST(MakeMove, PinnedPieceCannotMove) {
  setup_fen("4k3/4r3/8/8/8/8/4N3/4K3 w - - 0 1");
  const uint64_t key = hash_key;
  const nn_accumulator* acc = current_accumulator;
  EXPECT_EQ(play("e2c3"), 0);
  EXPECT_EQ(hash_key, key);
  EXPECT_EQ(current_accumulator, acc);
  EXPECT_EQ(game_ply, 0);
  EXPECT_EQ(ply, 0);
}

TEST(MakeMove, TakeBackPutsCapturedPieceLast) {
  setup_fen("4k3/8/8/8/1n1n1n2/4P3/8/4K3 w - - 0 1");
  ASSERT_EQ(piece_list[colour_black][piece_knight][0], 33);
  ASSERT_EQ(play("e3d4"), 1);
  const uint64_t after = hash_key;
  EXPECT_EQ(after, compute_position_key());
  undo_move();
  EXPECT_EQ(piece_list[colour_black][piece_knight][0], 33);
  EXPECT_EQ(piece_list[colour_black][piece_knight][1], 37);
  EXPECT_EQ(piece_list[colour_black][piece_knight][2], 35);
  EXPECT_EQ(hash_key, compute_position_key());
}

TEST(MakeMove, PromotionToKnightAndBackInBothModes) {
  for (int nn : {1, 0}) {
    use_nn = nn;
    setup_fen("4k3/1P6/8/8/8/8/P7/4K3 w - - 0 1");
    const int phase = phase_counter;
    ASSERT_EQ(play("b7b8n"), 1);
    EXPECT_EQ(piece_count[colour_white][piece_pawn], 1);
    EXPECT_EQ(piece_count[colour_white][piece_knight], 1);
    EXPECT_EQ(piece_list[colour_white][piece_knight][0], 1);
    if (!nn) {
      EXPECT_EQ(phase_counter, phase + 1);
    }
    undo_move();
    EXPECT_EQ(piece_count[colour_white][piece_pawn], 2);
    EXPECT_EQ(piece_count[colour_white][piece_knight], 0);
    EXPECT_EQ(piece_list[colour_white][piece_pawn][0], 48);
    EXPECT_EQ(piece_list[colour_white][piece_pawn][1], 9);  // the pawn comes back last
    if (!nn) {
      EXPECT_EQ(phase_counter, phase);
    }
  }
  use_nn = 1;
}

TEST(MakeMove, RepetitionCount) {
  setup_fen("4k3/8/8/8/8/8/8/R3K3 w - - 0 1");
  for (const char* m : {"a1a2", "e8d8", "a2a1", "d8e8", "a1a2", "e8d8", "a2a1", "d8e8"}) ASSERT_EQ(play(m), 1);
  EXPECT_EQ(fifty_counter, 8);
  EXPECT_EQ(count_repetitions(), 2);
  ASSERT_EQ(play("a1a7"), 1);
  ASSERT_EQ(play("e8d8"), 1);
  ASSERT_EQ(play("a7d7"), 1);
  ASSERT_EQ(play("d8d7"), 1);  // capture: the counter restarts
  EXPECT_EQ(fifty_counter, 0);
  EXPECT_EQ(count_repetitions(), 0);
}

// A new game set up from FEN must not find keys that an earlier game left
// in the history.
TEST(MakeMove, RepetitionIgnoresRecordsFromBeforeTheSetUp) {
  setup_fen("4k3/8/8/8/8/8/8/R3K3 w - - 0 1");
  for (const char* m : {"a1a2", "e8d8", "a2a1", "d8e8"}) ASSERT_EQ(play(m), 1);
  const uint64_t key = hash_key;  // same as the start of this game
  setup_fen("4k3/8/8/8/8/8/8/R3K3 w - - 30 3");
  ASSERT_EQ(hash_key, key);
  EXPECT_EQ(game_ply, 4);
  EXPECT_EQ(count_repetitions(), 0);
}

TEST(MakeMove, FiftyCounterAboveGamePlyLimitsTheScan) {
  setup_fen("4k3/8/8/8/8/8/8/R3K3 w - - 40 1");
  ASSERT_EQ(play("a1a2"), 1);
  ASSERT_EQ(play("e8d8"), 1);
  ASSERT_EQ(play("a2a1"), 1);
  ASSERT_EQ(play("d8e8"), 1);
  EXPECT_EQ(count_repetitions(), 1);
}

// A long game keeps both stacks inside their 1,024 entries: the history is
// re-based between moves, and the moves keep being made and taken back
// correctly afterwards.
TEST(MakeMove, LongGameIsRebasedInsideTheStacks) {
  setup_fen("4k3/8/8/8/8/8/8/R3K3 w - - 0 1");
  const char* cycle[] = {"a1a2", "e8d8", "a2a1", "d8e8"};
  for (int i = 0; i < 3000; ++i) {
    rebase_history();
    ASSERT_LE(game_ply + max_ply, undo_stack_size - 1);
    ASSERT_LE(current_accumulator - accumulator_stack + max_ply, accumulator_stack_size - 1);
    ASSERT_EQ(play(cycle[i % 4]), 1) << i;
  }
  EXPECT_GE(count_repetitions(), 2);  // the kept records still show the cycle
  EXPECT_EQ(current_fen(), "4k3/8/8/8/8/8/8/R3K3 w - - 3000 1501");
  // The accumulator still matches a fresh build.
  nn_accumulator saved = *up_to_date_accumulator();
  refresh_accumulator();
  EXPECT_EQ(std::memcmp(&saved, current_accumulator, sizeof saved), 0);
  // Take-backs go as far as the kept records and no further.
  int undone = 0;
  while (game_ply > history_start_ply) {
    undo_move();
    ++undone;
  }
  EXPECT_GE(undone, 128);
  EXPECT_EQ(current_accumulator, accumulator_stack);
  EXPECT_EQ(hash_key, compute_position_key());
}

// Walks every line to the given depth and checks that the key foretold for
// each move is the key the made move gives.
void expect_foretold_keys(int depth, int* moves) {
  if (depth == 0) return;
  generate_moves();
  const int first = ply_move_start[ply], last = ply_move_start[ply + 1];
  for (int i = first; i < last; ++i) {
    const packed_move m = move_stack[i].move;
    const uint64_t foretold = key_after_move(m);
    if (!apply_move(m)) continue;
    ++*moves;
    ASSERT_EQ(foretold, hash_key) << move_text(m) << " after " << current_fen();
    expect_foretold_keys(depth - 1, moves);
    undo_move();
    if (testing::Test::HasFatalFailure()) return;
  }
}

// Castling (and the rights it and rook moves or captures take away), en
// passant with and without a capturer next to the double push, promotions
// with and without capture.
TEST(MakeMove, KeyAfterMoveIsTheKeyTheMoveGives) {
  const char* positions[] = {
      "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
      "rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3",
      "n1n5/PPPk4/8/8/8/8/4Kppp/5N1N b - - 0 1",
      "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
  };
  for (const char* fen : positions) {
    setup_fen(fen);
    int moves = 0;
    expect_foretold_keys(3, &moves);
    ASSERT_FALSE(testing::Test::HasFatalFailure()) << fen;
    EXPECT_GT(moves, 100) << fen;
  }
}

// The stacks refuse a move at their very end instead of running off.
TEST(MakeMove, MoveAtTheEndOfTheStacksIsRefused) {
  setup_fen("4k3/8/8/8/8/8/8/R3K3 w - - 0 1");
  const char* cycle[] = {"a1a2", "e8d8", "a2a1", "d8e8"};
  int made = 0;
  for (int i = 0; i < 1100; ++i) made += play(cycle[i % 4]);
  EXPECT_EQ(made, accumulator_stack_size - 1);
  EXPECT_EQ(current_accumulator - accumulator_stack, accumulator_stack_size - 1);
}

}  // namespace
