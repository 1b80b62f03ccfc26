// FEN reading and writing, the move number, the xboard edit tokens, and the
// texts that the set-up refuses.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "board/fen.h"
#include "board/keys.h"
#include "runtime/settings.h"
#include "search/tt.h"
#include "tests/support/engine_setup.h"

namespace {

TEST(Fen, RoundTrip) {
  const char* fens[] = {
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
      "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1",
      "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
      "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8",
      "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10",
      "8/8/8/8/8/8/8/K6k b - - 99 300",
      "4k3/8/8/3PpP2/8/8/8/4K3 w - e6 0 41",
  };
  init_engine_for_tests();
  for (const char* fen : fens) {
    setup_fen(fen);
    EXPECT_EQ(current_fen(), fen);
  }
}

TEST(Fen, FieldsAndDefaults) {
  struct fields_case {
    const char* fen;
    int side, castle, ep, fifty, game_ply;
  } cases[] = {
      {"rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1", 0, 15, 44, 0, 1},
      {"4r1k1/1pq2p1p/2p2npb/2N5/1PPQn1P1/7P/6B1/B2R2K1 b - -", 0, 0, -1, 0, 1},
      {"4k3/8/8/8/8/8/8/4K3 w", 1, 0, -1, 0, 0},
      {"r3k2r/8/8/8/8/8/8/R3K2R w qK - 0 1", 1, 9, -1, 0, 0},
      {"r3k2r/8/8/8/8/8/8/R3K2R w KKQ - 0 1", 1, 3, -1, 0, 0},
      {"4k3/8/8/8/8/8/8/4K3 w - - 0 0", 1, 0, -1, 0, 0},
      {"4k3/8/8/8/8/8/8/4K3 b - - 0 30", 0, 0, -1, 0, 59},
      {"4k3/8/8/8/8/8/8/4K3 w - - 40 1", 1, 0, -1, 40, 0},
  };
  for (auto& c : cases) {
    setup_fen(c.fen);
    EXPECT_EQ(side_to_move, c.side) << c.fen;
    EXPECT_EQ(side_not_to_move, c.side ^ 1) << c.fen;
    EXPECT_EQ(castle_rights, c.castle) << c.fen;
    EXPECT_EQ(ep_square, c.ep) << c.fen;
    EXPECT_EQ(fifty_counter, c.fifty) << c.fen;
    EXPECT_EQ(game_ply, c.game_ply) << c.fen;
  }
}

TEST(Fen, StartPositionLists) {
  setup_fen(start_position_fen);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(piece_list[colour_white][piece_pawn][i], 48 + i);
  EXPECT_EQ(piece_list[colour_white][piece_knight][0], 57);
  EXPECT_EQ(piece_list[colour_white][piece_knight][1], 62);
  EXPECT_EQ(piece_list[colour_white][piece_knight][2], free_slot);
  EXPECT_EQ(piece_list[colour_black][piece_rook][0], 0);
  EXPECT_EQ(piece_list[colour_black][piece_rook][1], 7);
  EXPECT_EQ(piece_list[colour_white][piece_king][0], 60);
  EXPECT_EQ(king_square[0], 4);
  EXPECT_EQ(king_square[1], 60);
  EXPECT_EQ(piece_count[0][piece_pawn], 8);
  EXPECT_EQ(piece_count[1][piece_pawn], 8);
}

// Every refused text keeps the previous position and says why in the
// dialect's form.
TEST(Fen, RejectedTextsKeepThePreviousPosition) {
  const char* bad[] = {
      "",
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP w KQkq - 0 1",             // 7 ranks
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR/8 w KQkq - 0 1",  // 9 ranks
      "rnbqkbnr/pppppppp/9/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",    // 9 empty squares
      "rnbqkbnr/ppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",     // short rank
      "rnbqkbnr/ppppxppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",    // unknown letter
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR x KQkq - 0 1",    // bad side
      "rnbq1bnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQ - 0 1",      // no black king
      "rnbqkbnr/pppppppp/8/8/8/4K3/PPPPPPPP/RNBQKBNR w kq - 0 1",    // two white kings
      "rnbqkbnr/pppppppp/8/8/8/P7/PPPPPPPP/RNBQKBNR w KQkq - 0 1",   // nine pawns
      "Pnbqkbnr/1ppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",    // pawn on rank 8
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/pNBQKBNR w KQkq - 0 1",    // pawn on rank 1
      "4k3/8/8/8/4R3/8/8/4K3 w - - 0 1",                             // side not to move in check
      "k7/8/8/8/8/QQQQQQQQ/QQQQQQQQ/K7 w - - 0 1",                   // 16 queens + king
      "k7/8/8/8/NNNNNNNN/NNN5/8/K7 w - - 0 1",                       // 11 knights
      "k7/8/8/8/8/P7/QQQQQQQQ/QQK5 w - - 0 1",                       // 10 queens and a pawn that may promote
  };
  init_engine_for_tests();
  for (size_t i = 0; i < sizeof bad / sizeof bad[0]; ++i) {
    setup_fen("r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1");
    const uint64_t key = hash_key;
    const std::string before = current_fen();
    protocol_mode = 2;
    testing::internal::CaptureStdout();
    EXPECT_EQ(set_position_from_fen(bad[i]), 0) << bad[i];
    const std::string out = testing::internal::GetCapturedStdout();
    protocol_mode = 0;
    EXPECT_EQ(out.rfind("info string Illegal position (", 0), 0u) << out;
    EXPECT_EQ(current_fen(), before) << bad[i];
    EXPECT_EQ(hash_key, key) << bad[i];
  }
}

TEST(Fen, MendedFields) {
  struct mended_case {
    const char* fen;
    const char* written;
  } cases[] = {
      // Castling rights the placement does not support are dropped.
      {"4k3/8/8/8/8/8/8/R3K3 w KQkq - 0 1", "4k3/8/8/8/8/8/8/R3K3 w Q - 0 1"},
      {"r3k2r/8/8/8/8/8/8/4K2R w KQkq - 0 1", "r3k2r/8/8/8/8/8/8/4K2R w Kkq - 0 1"},
      // An e.p. square on the wrong rank, or with no pawn that just made the
      // double step, is dropped; a truncated field reads as none.
      {"4k3/8/8/3PpP2/8/8/8/4K3 w - e3 0 1", "4k3/8/8/3PpP2/8/8/8/4K3 w - - 0 1"},
      {"4k3/8/8/3P1P2/8/8/8/4K3 w - e6 0 1", "4k3/8/8/3P1P2/8/8/8/4K3 w - - 0 1"},
      {"4k3/8/8/8/8/8/8/4K3 w - e", "4k3/8/8/8/8/8/8/4K3 w - - 0 1"},
      // Counters: the half-move clock is capped at 100, numbers never overflow.
      {"4k3/8/8/8/8/8/8/4K3 w - - 250 1", "4k3/8/8/8/8/8/8/4K3 w - - 100 1"},
      {"4k3/8/8/8/8/8/8/4K3 w - - 99999999999999999999 1", "4k3/8/8/8/8/8/8/4K3 w - - 100 1"},
  };
  for (auto& c : cases) {
    setup_fen(c.fen);
    EXPECT_EQ(current_fen(), c.written) << c.fen;
  }
}

// A move number beyond what the history holds is still written back, while
// the history itself starts low enough for a full-depth search.
TEST(Fen, HighMoveNumberKeepsHistoryInBounds) {
  setup_fen("4k3/8/8/8/8/8/8/4K3 b - - 0 5000");
  EXPECT_LE(game_ply + max_ply, undo_stack_size - 1);
  EXPECT_EQ(game_ply & 1, 1);
  EXPECT_EQ(current_fen(), "4k3/8/8/8/8/8/8/4K3 b - - 0 5000");
  setup_fen("4k3/8/8/8/8/8/8/4K3 w - - 0 416");
  EXPECT_EQ(game_ply, 830);
}

TEST(Fen, SetUpClearsTablesOutsideUciOnly) {
  init_engine_for_tests();
  setup_fen(start_position_fen);
  tt_store(bound_exact, 0, 5, 42, 0);
  int bound, depth;
  packed_move move;
  protocol_mode = 2;
  setup_fen(start_position_fen);
  EXPECT_EQ(tt_probe(&bound, 5, &depth, &move), 42);
  protocol_mode = 0;
  setup_fen(start_position_fen);
  EXPECT_EQ(tt_probe(&bound, 5, &depth, &move), no_score);
}

// Hands the edit its input one line at a time from a text.
const char* edit_input = nullptr;
int edit_lines(char* line, int size) {
  if (!edit_input || !*edit_input) return 0;
  int n = 0;
  while (edit_input[n] && edit_input[n] != '\n') ++n;
  if (edit_input[n] == '\n') ++n;
  const int k = n < size - 1 ? n : size - 1;
  std::memcpy(line, edit_input, (size_t)k);
  line[k] = '\0';
  edit_input += n;
  return k;
}

void run_edit(const char* text) {
  edit_input = text;
  edit_board_xboard(edit_lines);
}

TEST(FenEdit, TokensBuildThePositionAndRights) {
  init_engine_for_tests();
  setup_fen("4k3/8/8/8/8/8/8/4K3 b - - 0 20");
  const int side_before = side_to_move;
  // Off-board squares, over-long and lower-case tokens are ignored; end of
  // input ends the edit like ".".
  run_edit("#\nKe1\nRh1 Ra1\nPi9\nQe0\npe2\nc\nKe8\nPe7\nRxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx\n.\n");
  EXPECT_EQ(castle_rights, 3);
  EXPECT_EQ(ep_square, -1);
  EXPECT_EQ(game_ply, 0);
  EXPECT_EQ(side_to_move, side_before);
  EXPECT_EQ(current_fen(), "4k3/4p3/8/8/8/8/8/R3K2R b KQ - 0 1");

  run_edit("# Kd1 c Kd8");
  EXPECT_EQ(current_fen(), "3k4/8/8/8/8/8/8/3K4 b - - 0 1");

  // A position without a king is refused and the previous one stays.
  testing::internal::CaptureStdout();
  run_edit("# Ke1 .");
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(current_fen(), "3k4/8/8/8/8/8/8/3K4 b - - 0 1");
}

}  // namespace
