// Piece activity (mobility, contacts, king-zone attacks), the terms of
// knights, bishops, rooks, queens and kings, and king shelter and storm.
#include <gtest/gtest.h>

#include "eval/activity.h"
#include "eval/pieces.h"
#include "tests/eval/hce_fixture.h"

namespace {

// Checks the piece terms at several levels: the activity of one piece, the full term of one piece,
// the king's term and the stage over all pieces. Rows of hand-counted numbers are run through the
// scoring functions, which return part of their result and leave the rest in globals kept per
// colour: contacts, king-zone counters and invasion counts. These globals add up from call to
// call, so each row sets up its position again to bring them back to 0.
struct activity_case {
  const char* what;
  const char* fen;
  const char* square;
  int mobility;  // -1 for a pawn (no mobility)
  int contact;   // added to the piece's colour
  // Expected counters of the piece's own colour. A piece that reaches the king's zone counts as
  // one attacker, with units by type in these rows: 1 for a knight or bishop, 2 for a rook, 4 for
  // a queen.
  int attackers, units;
};

// Mobility takes in squares held by the enemy but not by own pieces: the knight on c3 has 8 with
// the king's square d5 among them, the one on a1 has 0. In the rook row b1, c1 and d1 give 3; a3,
// behind the queen on a2, touches the king on b4 and so counts for the zone but not for mobility.
const activity_case activity_cases[] = {
    {"a-file pawn: one target, a knight", "4k3/8/8/8/8/1n6/P7/4K3 w - - 0 1", "a2", -1, 28, 0, 0},
    {"pawn attacking the king", "4k3/3P4/8/8/8/8/8/4K3 b - - 0 1", "d7", -1, 89, 0, 0},
    {"black pawn defending a knight and attacking a rook", "7k/8/8/3p4/2n1R3/8/8/4K3 w - - 0 1", "d5", -1, 9 + 17, 0,
     0},
    {"knight on a1 boxed in by own pawns", "4k3/8/8/8/8/1P6/2P5/N3K3 w - - 0 1", "a1", 0, 2, 0, 0},
    {"knight on c3 reaching the king", "8/8/8/3k4/8/2N5/8/4K3 b - - 0 1", "c3", 8, 34, 1, 1},
    {"queen next to the enemy king", "4k3/4Q3/8/8/8/8/8/4K3 b - - 0 1", "e7", 22, 75 - 4, 1, 4},
    {"rook through its own queen: zone behind it, no mobility", "8/8/8/8/1k6/8/Q7/R3K3 w - - 0 1", "a1", 3, 2 - 1, 1,
     2},
    {"bishop: empty square two steps from the king", "8/8/8/k7/3P4/8/8/B3K3 w - - 0 1", "a1", 2, -8, 1, 1},
    {"bishop: the same square behind its own queen", "8/8/8/k7/3P4/8/1Q6/B3K3 w - - 0 1", "a1", 0, -1, 0, 0},
    {"queen sees through a bishop on a file and a rook on a diagonal", "4k3/8/8/8/8/8/BR6/Q3K3 w - - 0 1", "a1", 3,
     6 + 1 - 4, 0, 0},
};

TEST(PieceActivity, MobilityContactsAndKingZone) {
  for (const activity_case& c : activity_cases) {
    setup_hce_position(c.fen);
    const int s = sq(c.square);
    const int colour = square_colour[s];
    // Stays at -1 for a pawn, whose function is called for its contacts alone, and so matches the
    // -1 in the pawn rows.
    int mobility = -1;
    switch (square_piece[s]) {
      case piece_pawn: eval_pawn_contacts(s); break;
      case piece_knight: mobility = eval_knight_activity(s); break;
      case piece_bishop: mobility = eval_bishop_activity(s); break;
      case piece_rook: mobility = eval_rook_activity(s); break;
      case piece_queen: mobility = eval_queen_activity(s); break;
      // Reached when the row names an empty square or a king. FAIL returns from the test, so later
      // rows are not run.
      default: FAIL() << c.what;
    }
    EXPECT_EQ(mobility, c.mobility) << c.what;
    EXPECT_EQ(contact_score[colour], c.contact) << c.what;
    // Contacts belong to the attacking or defending piece's side, so the other colour's sum must
    // still hold the 0 from the set-up.
    EXPECT_EQ(contact_score[colour ^ 1], 0) << c.what;
    EXPECT_EQ(king_attack_counters[colour].attackers, c.attackers) << c.what;
    EXPECT_EQ(king_attack_counters[colour].attack_units, c.units) << c.what;
    EXPECT_EQ(king_attack_counters[colour ^ 1].attackers, 0) << c.what;
  }
}

// Both knights attack the king's square d5. There is no set-up between the two calls, so each must
// add its one attacker and one unit to what is already there.
TEST(PieceActivity, AttackersAddUp) {
  setup_hce_position("8/8/8/3k4/8/2N1N3/8/4K3 b - - 0 1");
  eval_knight_activity(sq("c3"));
  eval_knight_activity(sq("e3"));
  EXPECT_EQ(king_attack_counters[colour_white].attackers, 2);
  EXPECT_EQ(king_attack_counters[colour_white].attack_units, 2);
}

// The distance is the larger of the file and row differences, as in king steps: a1 to b3 is 1 file
// and 2 rows, hence 2, and the same in the other direction. Only the engine tables are needed
// here, no position.
TEST(PieceActivity, SquareDistance) {
  init_engine_for_tests();
  EXPECT_EQ(square_distance[sq("a8")][sq("h1")], 7);
  EXPECT_EQ(square_distance[sq("e4")][sq("e4")], 0);
  EXPECT_EQ(square_distance[sq("a1")][sq("b3")], 2);
  EXPECT_EQ(square_distance[sq("b3")][sq("a1")], 2);
  EXPECT_EQ(square_distance[sq("h8")][sq("a7")], 7);
}

struct piece_case {
  const char* what;
  const char* fen;
  const char* square;
  // Totals of the whole term, in places left as a sum of its parts: the knight on b1 has -40 - 33
  // - 5 = -78 in the middlegame.
  int mg, eg;
  // Expected growth of the colour's invasion globals. In these rows pieces on e5, a7 and e7, and
  // the black bishop on h2, count once, with weight 2 for the rook and 1 for the others; pieces on
  // their own first two rows add nothing.
  int invasion_count, invasion_weight;
};

// The whole term of one piece; mobility and king distance are counted by
// hand in each position.
const piece_case piece_cases[] = {
    {"knight e5 on an outpost", "4k3/8/8/4N3/8/8/8/4K3 w - - 0 1", "e5", 38, 18, 1, 1},
    {"knight e5, a black pawn on d7 removes the outpost", "4k3/3p4/8/4N3/8/8/8/4K3 w - - 0 1", "e5", 28, 18, 1, 1},
    {"knight on its home square b1", "4k3/8/8/8/8/8/8/1N2K3 w - - 0 1", "b1", -40 - 33 - 5, -30 - 33, 0, 0},
    {"bishop c1 blocked by d2 with a piece on d3", "4k3/8/8/8/8/3n4/3P4/2B1K3 w - - 0 1", "c1", -95, -81, 0, 0},
    {"bishop a7 trapped by b6", "4k3/B7/1p6/8/8/8/8/4K3 w - - 0 1", "a7", -8 + 10 - 16 - 10 - 100,
     -12 + 10 - 23 - 5 - 100, 1, 1},
    {"black bishop h2 trapped by g3", "4k3/8/8/8/8/6P1/7b/4K3 w - - 0 1", "h2", -8 + 10 - 16 - 8 - 100,
     -12 + 10 - 23 - 4 - 100, 1, 1},
    {"rook e7 on the seventh, open file, king's file", "4k3/4R3/8/8/8/8/8/K7 b - - 0 1", "e7", 104, 109, 1, 2},
    {"rook h1 shut in by the king on g1", "4k3/8/8/8/8/8/8/6KR w - - 0 1", "h1", -27, -18, 0, 0},
    {"queen e2 with the b1 knight at home", "4k3/8/8/8/8/8/4Q3/1N2K3 b - - 0 1", "e2", 0, 20, 0, 0},
    {"queen d1 at home: no further terms", "4k3/8/8/8/8/8/8/1N1QK3 w - - 0 1", "d1", -5 + 15 - 16, -8 + 30 - 32, 0, 0},
};

// The score goes out through the two pointers, the invasion counts through globals indexed by the
// piece's colour, so both paths are compared.
TEST(PieceTerms, OnePieceAtATime) {
  for (const piece_case& c : piece_cases) {
    setup_hce_position(c.fen);
    const int s = sq(c.square);
    const int colour = square_colour[s];
    int mg = 0, eg = 0;
    switch (square_piece[s]) {
      case piece_knight: score_knight(s, &mg, &eg); break;
      case piece_bishop: score_bishop(s, &mg, &eg); break;
      case piece_rook: score_rook(s, &mg, &eg); break;
      case piece_queen: score_queen(s, &mg, &eg); break;
      default: FAIL() << c.what;
    }
    EXPECT_EQ(mg, c.mg) << c.what;
    EXPECT_EQ(eg, c.eg) << c.what;
    EXPECT_EQ(invasion_count[colour], c.invasion_count) << c.what;
    EXPECT_EQ(invasion_weight[colour], c.invasion_weight) << c.what;
  }
}

struct king_case {
  const char* what;
  const char* fen;
  // score_king takes a colour and no square, so the row names the side directly.
  int colour;
  int mg, eg;
  int contact;
};

// The king's own file weighs double in the shield: a king on b1 without its b-pawn loses 70, and
// on g1 with three bare files it loses 35 + 70 + 35 = 140. With the rook on f1 the sum is 50 - 140
// + 40 = -50; with the rook on h1 the 40 is missing and it is -90. Each own pawn next to the king
// adds 6 to the contacts.
const king_case king_cases[] = {
    {"e1 with the d-, e- and f-files empty", "4k3/8/8/8/8/8/8/4K3 w - - 0 1", colour_white, 10 - 30, -24, 0},
    {"g1 with a rook on h1: no castled bonus, no pawn shield", "4k3/8/8/8/8/8/8/6KR w - - 0 1", colour_white,
     50 - 35 - 70 - 35, -48, -8},
    {"g1 with the rook on f1: castled", "4k3/8/8/8/8/8/8/5RK1 w - - 0 1", colour_white, 50 - 140 + 40, -48, -8},
    {"g1 behind three pawns, storm on g4 and h3", "4k3/8/8/8/6p1/7p/5PPP/6K1 w - - 0 1", colour_white,
     50 + 40 - 30 - 60, -48, 3 * 6},
    {"black g8 behind three pawns, storm on g5 and h6", "6k1/5ppp/7P/6P1/8/8/8/6K1 b - - 0 1", colour_black,
     50 + 40 - 30 - 60, -48, 3 * 6},
    {"b1 without the b-pawn", "4k3/8/8/8/8/8/P1P5/1K6 w - - 0 1", colour_white, 50 - 70 + 40, -48, 2 * 6},
    {"black queen and white pawn next to the king", "4k3/8/8/8/8/8/3Pq3/4K3 w - - 0 1", colour_white, 10 - 20, -24,
     6 - 99},
};

TEST(KingTerms, CastlingShelterStormAndContacts) {
  for (const king_case& c : king_cases) {
    setup_hce_position(c.fen);
    int mg = 0, eg = 0;
    // Besides the two sums, this call adds the king's contacts to contact_score of the same
    // colour, which is checked below.
    score_king(c.colour, &mg, &eg);
    EXPECT_EQ(mg, c.mg) << c.what;
    EXPECT_EQ(eg, c.eg) << c.what;
    EXPECT_EQ(contact_score[c.colour], c.contact) << c.what;
  }
}

// bishop_shade keeps the shade of the last bishop in list order.
TEST(PieceTerms, BishopShadeOfTheLastBishop) {
  setup_hce_position("4k3/8/8/8/8/8/8/1BB1K1B1 w - - 0 1");
  evaluate_pieces();
  const int* list = piece_list[colour_white][piece_bishop];
  // Guards the read of list[2] below, the last of three entries.
  ASSERT_EQ(piece_count[colour_white][piece_bishop], 3);
  // The square comes from the list itself, so the test holds in whatever order the set-up enters
  // the bishops. b1 has shade 0, c1 and g1 shade 1.
  EXPECT_EQ(bishop_shade[colour_white], square_shade(list[2]));
  EXPECT_EQ(square_shade(sq("a8")), 0);
  EXPECT_EQ(square_shade(sq("h8")), 1);
  EXPECT_EQ(square_shade(sq("a1")), 1);
}

}  // namespace
