// Order and ordering scores of the two generators.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "board/makemove.h"
#include "board/movegen.h"
#include "board/movetext.h"
#include "search/ordering.h"
#include "tests/support/engine_setup.h"

namespace {

struct listed {
  std::string text;
  int flags;
  int score;
};

std::vector<listed> list_ply0(bool captures) {
  ply = 0;
  ply_move_start[0] = 0;
  if (captures) generate_captures();
  else generate_moves();
  std::vector<listed> out;
  for (int i = ply_move_start[0]; i < ply_move_start[1]; ++i) {
    char text[move_text_size];
    out.push_back({format_move_text(move_stack[i].move, text), move_flags(move_stack[i].move), move_stack[i].score});
  }
  return out;
}

class MoveGen : public ::testing::Test {
 protected:
  void SetUp() override {
    init_engine_for_tests();
    reset_learned_search_state();
  }
};

TEST_F(MoveGen, StartPositionOrderAndScores) {
  setup_fen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
  // Castling rights without free squares still list the castling moves;
  // their occupied to-squares score like captures of the own knight/bishop.
  const char* expected[] = {"a2a3", "a2a4", "b2b3", "b2b4", "c2c3", "c2c4", "d2d3", "d2d4", "e2e3", "e2e4", "f2f3",
                            "f2f4", "g2g3", "g2g4", "h2h3", "h2h4", "b1a3", "b1c3", "g1f3", "g1h3", "e1g1", "e1c1"};
  auto moves = list_ply0(false);
  ASSERT_EQ(moves.size(), 22u);
  for (size_t i = 0; i < 22; ++i) {
    EXPECT_EQ(moves[i].text, expected[i]) << i;
    if (i < 20) {
      EXPECT_EQ(moves[i].score, 0) << expected[i];
    }
  }
  EXPECT_EQ(moves[20].score, 3000011);
  EXPECT_EQ(moves[21].score, 3000027);
  EXPECT_EQ(moves[20].flags, move_castle);
  int legal = 0;
  for (int i = ply_move_start[0]; i < ply_move_start[1]; ++i)
    if (apply_move(move_stack[i].move)) {
      ++legal;
      undo_move();
    }
  EXPECT_EQ(legal, 20);
}

TEST_F(MoveGen, PromotionGroupsCaptureFirstEachKnightToQueen) {
  setup_fen("r3k3/1P6/8/8/8/8/8/4K3 w - - 0 1");
  auto moves = list_ply0(false);
  ASSERT_GE(moves.size(), 8u);
  const char* texts[] = {"b7a8n", "b7a8b", "b7a8r", "b7a8q", "b7b8n", "b7b8b", "b7b8r", "b7b8q"};
  const int scores[] = {2100000, 2200000, 2300000, 4000000};
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(moves[i].text, texts[i]);
    EXPECT_EQ(moves[i].flags, i < 4 ? 49 : 48);
    EXPECT_EQ(moves[i].score, scores[i % 4]);
  }
  auto captures = list_ply0(true);
  ASSERT_EQ(captures.size(), 8u);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(captures[i].text, texts[i]);
}

TEST_F(MoveGen, EnPassantOrderForBothColours) {
  setup_fen("4k3/8/8/8/2pPp3/8/8/4K3 b - d3 0 1");
  auto moves = list_ply0(false);
  std::vector<std::string> ep;
  for (auto& m : moves)
    if (m.flags == 21) ep.push_back(m.text);
  ASSERT_EQ(ep.size(), 2u);
  EXPECT_EQ(ep[0], "c4d3");
  EXPECT_EQ(ep[1], "e4d3");

  setup_fen("4k3/8/8/3PpP2/8/8/8/4K3 w - e6 0 1");
  auto white = list_ply0(true);
  ASSERT_EQ(white.size(), 2u);
  EXPECT_EQ(white[0].text, "d5e6");
  EXPECT_EQ(white[1].text, "f5e6");
  // An en-passant capture is scored as a pawn taking a pawn in the capture list.
  EXPECT_EQ(white[0].score, 3000000);
}

TEST_F(MoveGen, RiskyCaptureScores) {
  struct risky_case {
    const char* fen;
    const char* move;
    int full_score;
    int capture_score;
  } cases[] = {
      // Queen takes a knight defended by a pawn, and the same undefended.
      {"4k3/8/2p5/3n4/8/8/3Q4/4K3 w - - 0 1", "d2d5", 999350, -1},
      {"4k3/8/8/3n4/8/8/3Q4/4K3 w - - 0 1", "d2d5", 3000012, 3000012},
      // Equal exchange values are never risky.
      {"4k3/8/2p5/3n4/8/5B2/8/4K3 w - - 0 1", "f3d5", 3000000 + 16 - 2, 3000000 + 16 - 2},
      // A victim on the last rank has no pawn defenders above it (nothing
      // beyond the board is read).
      {"r3k3/8/8/8/8/8/8/Q3K3 w - - 0 1", "a1a8", 3000000 + 48 - 4, 3000000 + 48 - 4},
      {"q3k3/8/8/8/8/8/8/R3K3 b - - 0 1", "a8a1", 3000000 + 48 - 4, 3000000 + 48 - 4},
  };
  for (auto& c : cases) {
    setup_fen(c.fen);
    for (bool captures : {false, true}) {
      bool found = false;
      for (auto& m : list_ply0(captures))
        if (m.text == c.move) {
          found = true;
          EXPECT_EQ(m.score, captures ? c.capture_score : c.full_score) << c.fen << (captures ? " captures" : " all");
        }
      EXPECT_TRUE(found) << c.fen << " " << c.move;
    }
  }
}

TEST_F(MoveGen, KillerAndCountermoveScores) {
  setup_fen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
  const packed_move e2e4 = find_move("e2e4");
  const packed_move d2d4 = find_move("d2d4");
  const packed_move g1f3 = find_move("g1f3");
  // Killers match on the squares alone, and the mate killer wins over killer 1.
  mate_killer[0] = e2e4 & 0xffff;
  killer_moves[0][0] = e2e4;
  killer_moves[1][0] = d2d4;
  history_scores[57][42] = 777;
  auto moves = list_ply0(false);
  for (auto& m : moves) {
    if (m.text == "e2e4") {
      EXPECT_EQ(m.score, 5000000);
    }
    if (m.text == "d2d4") {
      EXPECT_EQ(m.score, 2500000);
    }
    if (m.text == "b1c3") {
      EXPECT_EQ(m.score, 777);
    }
  }
  // Countermove bonus at ply >= 1: the previous move's to-square and the
  // piece on it select the entry.
  mate_killer[0] = 0;
  killer_moves[0][0] = killer_moves[1][0] = 0;
  history_scores[57][42] = 0;
  ASSERT_EQ(apply_move(g1f3), 1);
  const packed_move reply = find_move("g8f6");
  countermove_table[piece_knight][45] = reply;
  ply = 1;
  ply_move_start[1] = 0;
  generate_moves();
  bool seen = false;
  for (int i = ply_move_start[1]; i < ply_move_start[2]; ++i)
    if (move_stack[i].move == reply) {
      seen = true;
      EXPECT_EQ(move_stack[i].score, 100000);
    }
  EXPECT_TRUE(seen);
  ply = 1;
  undo_move();
  std::memset(countermove_table, 0, sizeof countermove_table);
}

TEST_F(MoveGen, CaptureListHoldsCapturesPushesToLastRankAndEnPassantOnly) {
  setup_fen("r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1");
  auto captures = list_ply0(true);
  for (auto& c : captures) EXPECT_TRUE(c.flags & move_capture) << c.text;
  EXPECT_EQ(captures.size(), 8u);
}

}  // namespace
