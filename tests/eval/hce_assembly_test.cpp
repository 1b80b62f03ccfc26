// Assembly of the hand-crafted totals (invasion, taper, untapered terms,
// king attack, pawn contacts, material statistics), endgame scaling, tempo
// and fifty-move damping, and the whole evaluation on known positions.
#include <gtest/gtest.h>

#include "board/fen.h"
#include "eval/material.h"
#include "eval/score.h"
#include "tests/eval/hce_fixture.h"

namespace {

// Empties the statistics entry of the position on the board for the test's
// length, or gives it chosen values, and puts the compiled-in entry back.
// Gives the statistics entry of the position on the board chosen values
// for the test's length and puts the compiled-in entries back afterwards.
class AssemblyTest : public testing::Test {
 protected:
  void TearDown() override {
    for (int k = saved_count_ - 1; k >= 0; --k) {
      material_stats.percentage[saved_[k].index] = saved_[k].percentage;
      material_stats.positions[saved_[k].index] = saved_[k].positions;
    }
  }
  void set_entry(uint32_t percentage, uint32_t positions) {
    const int i = material_stats_index();
    ASSERT_GE(i, 0);
    ASSERT_LT(saved_count_, 16);
    saved_[saved_count_++] = {i, material_stats.percentage[i], material_stats.positions[i]};
    material_stats.percentage[i] = percentage;
    material_stats.positions[i] = positions;
  }
  static void set_sums(int white_mg, int white_eg, int black_mg, int black_eg) {
    mg_score[colour_white] = white_mg;
    eg_score[colour_white] = white_eg;
    mg_score[colour_black] = black_mg;
    eg_score[colour_black] = black_eg;
  }
  static void assemble(int* w, int* b) { assemble_hce(w, b); }

 private:
  struct saved_entry {
    int index;
    uint32_t percentage, positions;
  };
  saved_entry saved_[16];
  int saved_count_ = 0;
};

// White rook against bare king: phase 22, t = (256 x 22 + 8) / 24 = 235.
TEST_F(AssemblyTest, TaperTruncatesTowardZero) {
  setup_hce_position("4k3/8/8/8/8/8/8/R3K3 w - - 0 1");
  set_entry(50, 0);
  int w = 0, b = 0;
  set_sums(1000, 500, -1000, -500);
  assemble(&w, &b);
  // (235 x 500 + 21 x 1000) / 256 = 541.01; no pawn -32 each.
  EXPECT_EQ(w, 541 - 32);
  EXPECT_EQ(b, -541 - 32);
}

TEST_F(AssemblyTest, OnlyKingsAndPawnsUseTheEndgameSums) {
  setup_hce_position("4k3/pp6/8/8/8/8/P7/4K3 w - - 0 1");
  set_entry(50, 0);
  set_sums(5000, 100, -5000, 200);
  int w = 0, b = 0;
  assemble(&w, &b);
  EXPECT_EQ(w, 100 - 16);  // one pawn
  EXPECT_EQ(b, 200);       // two pawns: nothing
}

// Invasion counts into the middlegame sum; with seven queens the phase is 0,
// so the middlegame sum is the total. Counts past the table's end read its
// last entry.
TEST_F(AssemblyTest, InvasionScaledByTheNumberOfInvaders) {
  struct invasion_case {
    int count, weight, bonus;
  } const cases[] = {{0, 0, 0}, {1, 1, 1}, {3, 5, 20}, {6, 12, 120}, {15, 30, 300}, {40, 1, 10}};
  for (const invasion_case& c : cases) {
    setup_hce_position("4k3/8/8/8/8/8/8/QQQQKQQQ w - - 0 1");
    invasion_count[colour_white] = c.count;
    invasion_weight[colour_white] = c.weight;
    int w = 0, b = 0;
    assemble(&w, &b);
    EXPECT_EQ(w, c.bonus - 32) << c.count << " invaders";
  }
}

TEST_F(AssemblyTest, PiecePairsAndPawnCounts) {
  struct pair_case {
    const char* fen;
    int white, black;  // untapered terms with all sums at 0
  } const cases[] = {
      {"2bbk3/8/8/8/8/8/PP6/1NN1K3 w - - 0 1", -8, 50 - 32},
      {"r3k2r/p7/8/8/8/8/PPP5/R3K3 w - - 0 1", 0, -16 - 16},
      {"4k3/8/8/8/8/8/PPPPPP2/BBB1K3 w - - 0 1", 0, -32},  // three bishops: no pair bonus
  };
  for (const pair_case& c : cases) {
    setup_hce_position(c.fen);
    if (material_stats_index() >= 0) set_entry(50, 0);
    set_sums(0, 0, 0, 0);
    int w = 0, b = 0;
    assemble(&w, &b);
    // Pawn contacts: the cases' pawns touch nothing but their own pieces.
    EXPECT_EQ(w - contact_score[colour_white], c.white) << c.fen;
    EXPECT_EQ(b - contact_score[colour_black], c.black) << c.fen;
  }
}

TEST_F(AssemblyTest, KingAttackByAttackersAndUnits) {
  struct attack_case {
    int attackers, units, bonus, attackers_after;
  } const cases[] = {{0, 0, 0, 0}, {1, 4, 0, 1}, {2, 5, 50, 2}, {4, 10, 176, 4}, {7, 20, 396, 7}, {12, 30, 594, 7}};
  for (const attack_case& c : cases) {
    setup_hce_position("4k3/8/8/8/8/8/8/4K3 w - - 0 1");
    set_entry(50, 0);
    king_attack_counters[colour_black] = {c.attackers, c.units};
    int w = 0, b = 0;
    assemble(&w, &b);
    EXPECT_EQ(b, c.bonus - 32) << c.attackers << " attackers";
    EXPECT_EQ(w, -32);
    EXPECT_EQ(king_attack_counters[colour_black].attackers, c.attackers_after);
  }
}

TEST_F(AssemblyTest, PawnContactsJoinTheTotals) {
  setup_hce_position("4k3/8/8/8/8/1n6/P7/4K3 w - - 0 1");
  set_entry(50, 0);
  contact_score[colour_white] = 5;  // from the pieces
  int w = 0, b = 0;
  assemble(&w, &b);
  EXPECT_EQ(w, -16 + 5 + 28);
  EXPECT_EQ(b, -32);
}

TEST_F(AssemblyTest, MaterialStatisticsTerm) {
  struct stats_case {
    uint32_t percentage, positions;
    int white, black;
  } const cases[] = {
      {100, 9, 0, 0},   {70, 10, 20, 0}, {70, 49, 20, 0}, {70, 50, 30, 0}, {51, 10, 1, 0},
      {50, 1000, 0, 0}, {49, 10, 0, 1},  {30, 50, 0, 30}, {0, 500, 0, 75},
  };
  for (const stats_case& c : cases) {
    setup_hce_position("4k3/8/8/8/8/8/8/R3K3 w - - 0 1");
    set_entry(c.percentage, c.positions);
    set_sums(0, 0, 0, 0);
    int w = 0, b = 0;
    assemble(&w, &b);
    EXPECT_EQ(w, -32 + c.white) << c.percentage << "% of " << c.positions;
    EXPECT_EQ(b, -32 + c.black) << c.percentage << "% of " << c.positions;
  }
}

TEST(MaterialStatistics, IndexAndLimits) {
  struct index_case {
    const char* fen;
    int index;
  } const cases[] = {
      {start_position_fen, 236195},
      {"rnb1kbnr/pppppppp/8/8/8/8/PPPPPPPP/RNB1KBNR w KQkq - 0 1", 236192},
      {"4k3/8/8/8/8/8/8/Q3K3 w - - 0 1", 2},
      {"4k3/8/8/8/8/8/8/R3K3 w - - 0 1", 12},
      {"4k3/8/8/8/8/8/4P3/R3K2r w - - 0 1", 26260},
      {"4k3/8/8/8/8/8/8/4K3 w - - 0 1", 0},
      {"4k3/8/8/8/8/8/8/QQ2K3 w - - 0 1", -1},
      {"4k3/8/8/8/8/8/8/NNN1K3 w - - 0 1", -1},
      {"bbb1k3/8/8/8/8/8/8/4K3 w - - 0 1", -1},
  };
  for (const index_case& c : cases) {
    setup_fen(c.fen);
    EXPECT_EQ(material_stats_index(), c.index) << c.fen;
  }
}

// The quoted entries of the compiled-in tables, and empty samples at 50.
TEST(MaterialStatistics, CompiledInTables) {
  struct entry {
    int index;
    uint32_t percentage, positions;
  } const quoted[] = {{236195, 55, 5264}, {236192, 53, 1698}, {2, 92, 7583}, {12, 97, 5880}, {26260, 61, 20084}};
  static material_stats_tables loaded;
  ASSERT_EQ(decode_material_stats(builtin_material_stats_data,
                                  (uint64_t)(builtin_material_stats_end - builtin_material_stats_data), &loaded),
            0);
  for (const entry& e : quoted) {
    EXPECT_EQ(loaded.percentage[e.index], e.percentage) << e.index;
    EXPECT_EQ(loaded.positions[e.index], e.positions) << e.index;
  }
  for (int i = 0; i < material_stats_size; ++i) {
    ASSERT_LE(loaded.percentage[i], 100u) << i;
    if (loaded.positions[i] == 0) {
      ASSERT_EQ(loaded.percentage[i], 50u) << i;
    }
  }
}

struct scale_case {
  const char* what;
  const char* fen;
  int category;
};

const scale_case scale_cases[] = {
    {"pawn against knight", "4k3/8/8/8/8/8/4P3/4K1n1 w - - 0 1", 1},
    {"bishop against pawn", "4k3/4p3/8/8/8/8/8/2B1K3 w - - 0 1", 1},
    {"knight against bishop", "4kb2/8/8/8/8/8/8/1N2K3 w - - 0 1", 1},
    {"knight against knight", "4k1n1/8/8/8/8/8/8/1N2K3 w - - 0 1", 0},
    {"bishops of opposite shades", "2b1k3/8/8/8/8/8/8/2B1K3 w - - 0 1", 4},
    {"bishops of one shade", "4kb2/8/8/8/8/8/8/2B1K3 w - - 0 1", 5},
    {"rook against knight", "4k1n1/8/8/8/8/8/8/R3K3 w - - 0 1", 3},
    {"bishop against rook", "r3k3/8/8/8/8/8/8/2B1K3 w - - 0 1", 3},
    {"rook against rook", "r3k3/8/8/8/8/8/8/R3K3 w - - 0 1", 0},
    {"two knights", "4k3/8/8/8/8/8/8/1N2KN2 w - - 0 1", 1},
    {"two black knights", "1n2kn2/8/8/8/8/8/8/4K3 w - - 0 1", 1},
    {"three knights are not two", "4k3/8/8/8/8/8/8/1NN1KN2 w - - 0 1", 0},
    {"two pawns against a bishop", "4kb2/8/8/8/8/8/PP6/4K3 w - - 0 1", 1},
    {"two knights against a rook", "r3k3/8/8/8/8/8/8/1N2KN2 w - - 0 1", 1},
    {"two bishops against a bishop", "4kb2/8/8/8/8/8/8/2B1KB2 w - - 0 1", 1},
    {"two bishops against a knight", "4k1n1/8/8/8/8/8/8/2B1KB2 w - - 0 1", 0},
    {"bishop and knight against a rook", "r3k3/8/8/8/8/8/8/1NB1K3 w - - 0 1", 1},
    {"rook and bishop against a rook", "r3k3/8/8/8/8/8/8/R1B1K3 w - - 0 1", 3},
    {"rook and pawn against rook", "r3k3/8/8/8/8/8/4P3/R3K3 w - - 0 1", 0},
    {"bishop against two black pawns", "4k3/pp6/8/8/8/8/8/2B1K3 w - - 0 1", 1},
    {"rook against black rook and knight", "r3k1n1/8/8/8/8/8/8/R3K3 w - - 0 1", 3},
    {"knight and pawn against two knights", "1n2kn2/8/8/8/8/8/4P3/1N2K3 w - - 0 1", 1},
    {"two knights against bishop and pawn", "4kb2/4p3/8/8/8/8/8/1N2KN2 w - - 0 1", 1},
    {"two pawns and a knight against two knights", "1n2kn2/8/8/8/8/8/PP6/1N2K3 w - - 0 1", 1},
    {"two knights against two pawns and a bishop", "4kb2/pp6/8/8/8/8/8/1N2KN2 w - - 0 1", 1},
    {"rook and pawn against rook and bishop", "r3kb2/8/8/8/8/8/4P3/R3K3 w - - 0 1", 2},
    {"rook and bishop against rook and pawn", "r3k3/4p3/8/8/8/8/8/R1B1K3 w - - 0 1", 2},
    {"rook and two pawns against rook and knight", "r3k1n1/8/8/8/8/8/PP6/R3K3 w - - 0 1", 3},
    {"rook and two pawns against rook", "r3k3/8/8/8/8/8/PP6/R3K3 w - - 0 1", 0},
    {"one-shade bishops, pawns 3 and 1", "4kb2/p7/8/8/8/8/PPP5/2B1K3 w - - 0 1", 0},
    {"one-shade bishops, pawns 2 and 1", "4kb2/p7/8/8/8/8/PP6/2B1K3 w - - 0 1", 5},
    {"opposite-shade bishops, pawns 3 and 1", "2b1k3/p7/8/8/8/8/PPP5/2B1K3 w - - 0 1", 4},
    {"queen against rook", "r3k3/8/8/8/8/8/8/Q3K3 w - - 0 1", 0},
    {"queen against pawn", "4k3/4p3/8/8/8/8/8/Q3K3 w - - 0 1", 0},
};

TEST(EndgameScaling, Categories) {
  for (const scale_case& c : scale_cases) {
    setup_hce_position(c.fen);
    evaluate_pieces();  // sets the bishops' shades
    EXPECT_EQ(scale_endgame(), c.category) << c.what;
  }
}

struct finish_case {
  const char* what;
  const char* fen;
  int fifty;
  int white_total, black_total;
  int score;
};

const finish_case finish_cases[] = {
    {"opposite bishops and one pawn: category 4 drops the tempo", "2b1k3/8/8/8/8/8/4P3/2B1K3 w - - 0 1", 0, 120, 0, 7},
    {"the same against white, truncated toward zero", "2b1k3/8/8/8/8/8/4P3/2B1K3 w - - 0 1", 0, 0, 120, -7},
    {"one-shade bishops and one pawn: category 5", "4kb2/8/8/8/8/8/4P3/2B1K3 w - - 0 1", 0, 120, 0, 15},
    {"rook against knight: (300 + 10) / 2", "4k1n1/8/8/8/8/8/8/R3K3 w - - 0 1", 0, 300, 0, 155},
    {"rook against knight, negative: -155 / 2", "4k1n1/8/8/8/8/8/8/R3K3 w - - 0 1", 0, 0, 165, -77},
    {"black to move sees its own side", "4k1n1/8/8/8/8/8/8/R3K3 b - - 0 1", 0, 300, 0, -145},
    {"two knights: (d + 10) / 8", "4k3/8/8/8/8/8/8/1N2KN2 w - - 0 1", 0, 90, 0, 12},
    {"rook, pawn and rook, bishop: category 2", "r3kb2/8/8/8/8/8/4P3/R3K3 w - - 0 1", 0, 90, 0, 25},
    {"rook and pawn against rook: tempo only", "r3k3/8/8/8/8/8/4P3/R3K3 w - - 0 1", 0, 90, 0, 100},
    {"fifty counter 50 halves", "r3k3/8/8/8/8/8/4P3/R3K3 w - - 50 1", 50, 90, 0, 50},
    {"fifty counter 100 gives 0", "r3k3/8/8/8/8/8/4P3/R3K3 w - - 0 1", 100, 90, 0, 0},
    {"a clock past 100 gives 0, not the other sign", "r3k3/8/8/8/8/8/4P3/R3K3 w - - 0 1", 130, 90, 0, 0},
    {"a clock past 100, negative score", "r3k3/8/8/8/8/8/4P3/R3K3 w - - 0 1", 250, 0, 90, 0},
    {"damping truncates toward zero", "r3k3/8/8/8/8/8/4P3/R3K3 w - - 0 1", 33, 0, 17, -4},
    {"enough material: tempo 20, no scaling", start_position_fen, 0, 0, 0, 20},
    {"2950 of material: tempo 20", "qn2k3/p7/8/8/8/8/8/QR2K3 w - - 0 1", 0, 0, 0, 20},
    {"2925 of material: tempo 10, scaling looked at", "r3k3/ppppppp1/8/8/8/8/8/QRB1K3 w - - 0 1", 0, 0, 0, 10},
    {"queen against pawn: no scaling", "4k3/4p3/8/8/8/8/8/Q3K3 w - - 0 1", 0, 900, 0, 910},
};

TEST(FinalSteps, TempoScalingAndDamping) {
  for (const finish_case& c : finish_cases) {
    setup_hce_position(c.fen);
    evaluate_pieces();
    fifty_counter = c.fifty;
    EXPECT_EQ(finish_hce(c.white_total, c.black_total), c.score) << c.what;
  }
}

// The whole evaluation where it can be worked out: the start position is
// symmetric, so only the statistics term (55 percent over 5,264 positions:
// 7 for white) and the tempo remain.
TEST(HandCraftedEvaluation, StartPositionForEitherSide) {
  setup_hce_position(start_position_fen);
  EXPECT_EQ(evaluate_hce(), 7 + 20);
  setup_hce_position("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq - 0 1");
  EXPECT_EQ(evaluate_hce(), -7 + 20);
}

// Mirroring a position (colours swapped, board flipped) gives the same
// score for the side to move where the rules are symmetric: with the
// statistics term out of play (its table is white's score), and in
// positions without the pawn rules and endgame cases that treat the
// colours differently (black's starting-row backward test, the pawn-race
// square, the special cases with three units).
TEST(HandCraftedEvaluation, MirroredPositionsScoreAlike) {
  init_engine_for_tests();
  static material_stats_tables saved;
  saved = material_stats;
  for (int i = 0; i < material_stats_size; ++i) material_stats.positions[i] = 0;
  const char* const pairs[][2] = {
      {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
       "r3k2r/pppbbppp/2n2q1P/1P2p3/3pn3/BN2PNP1/P1PPQPB1/R3K2R b KQkq - 0 1"},
      {"6k1/5ppp/8/3N4/8/8/1Q3PPP/6K1 w - - 0 1", "6k1/1q3ppp/8/8/3n4/8/5PPP/6K1 b - - 0 1"},
      {"4k3/pp3ppp/2p5/3p4/3P4/2N5/PPP2PPP/4K3 w - - 0 1", "4k3/ppp2ppp/2n5/3p4/3P4/2P5/PP3PPP/4K3 b - - 0 1"},
  };
  for (const auto& p : pairs) {
    setup_hce_position(p[0]);
    const int a = evaluate_hce();
    setup_hce_position(p[1]);
    EXPECT_EQ(evaluate_hce(), a) << p[0];
  }
  material_stats = saved;
}

// Positions that fill the count-indexed tables to their ends and past them
// (promoted pieces: nine queens, three rooks, more attackers and invaders
// than the tables hold) evaluate to a score of the right sign that stays
// out of the mate range (nine queens alone add up to more); the sanitizer
// builds catch any read outside a table.
TEST(HandCraftedEvaluation, CountsBeyondTheTablesStayInBounds) {
  struct extreme_case {
    const char* fen;
    int sign;  // of the score for the side to move
  } const cases[] = {
      {"QQQQQQQQ/QRRBBNNK/8/8/8/8/8/7k b - - 0 1", -1},
      {"k7/8/8/8/8/8/qrrbbnnK/qqqqqqqq w - - 0 1", -1},
      {"rrrk4/pppppp2/8/8/8/8/PPPPPP2/RRRK4 w - - 0 1", 1},
      {"4k3/8/8/8/8/8/8/NNNBBBK1 w - - 0 1", 1},
  };
  for (const extreme_case& c : cases) {
    setup_hce_position(c.fen);
    const int s = evaluate_hce();
    EXPECT_GT(s * c.sign, 0) << c.fen << ": " << s;
    EXPECT_LE(s * c.sign, max_static_score) << c.fen << ": " << s;
  }
}

}  // namespace
