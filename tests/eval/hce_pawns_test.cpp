// Pawn structure (doubled, isolated, backward, half-open, candidate and
// passed pawns), the pawn stage through the pawn table, and the passed-pawn
// values.
#include <gtest/gtest.h>

#include "board/fen.h"
#include "board/keys.h"
#include "eval/passed.h"
#include "search/tt.h"
#include "tests/eval/hce_fixture.h"

namespace {

// Checks the pawn terms at three levels: one pawn's structure, the whole pawn stage with its hash
// entry, and the value of one passed pawn. Each case loads a position through setup_hce_position,
// calls the evaluation function and compares the result with numbers worked out by hand.
// Everything passes through engine globals (the board, pawn_key, pawn_hash and the score sums), so
// the set-up has to run before a square, a key or a slot is read. The stage adds to the score
// sums, which is why they must start at 0.
struct pawn_case {
  const char* what;
  const char* fen;
  const char* square;
  // Expected fields of pawn_terms. The last two are 0 or 1 flags, independent of each other: the
  // lone d4 pawn sets both, and the black d5 pawn ahead of its neighbours sets passed alone.
  int mg, eg, passed, isolated;
};

// Each row: the terms of one pawn, worked out by hand from the rules.
const pawn_case pawn_cases[] = {
    {"start: e2 plain", start_position_fen, "e2", 5, 25, 0, 0},
    {"start: a2 plain", start_position_fen, "a2", -15, 30, 0, 0},
    {"start: black d7 plain", start_position_fen, "d7", 5, 25, 0, 0},
    {"a2 candidate with F 0 (b7 sentry, b2 supporter)", "4k3/1pp5/8/8/8/8/PPP5/4K3 w - - 0 1", "a2", -10, 40, 0, 0},
    {"b2 behind a black pawn: not half-open", "4k3/1pp5/8/8/8/8/PPP5/4K3 w - - 0 1", "b2", -5, 30, 0, 0},
    {"black b7 behind a white pawn: not half-open", "4k3/1pp5/8/8/8/8/PPP5/4K3 w - - 0 1", "b7", -5, 30, 0, 0},
    {"lone d4: isolated, half-open, passed", "4k3/8/8/8/3P4/8/8/4K3 w - - 0 1", "d4", 5, 18, 1, 1},
    {"black d5 ahead of c7 and e7: passed, not backward", "4k3/2p1p3/8/3p4/8/8/8/4K3 b - - 0 1", "d5", 25, 38, 1, 0},
    {"black c7 beside the d5 pawn: passed", "4k3/2p1p3/8/3p4/8/8/8/4K3 b - - 0 1", "c7", 0, 30, 1, 0},
    {"front pawn of a doubled pair", "4k3/8/8/8/4P3/8/4P3/4K3 w - - 0 1", "e4", -5, -2, 1, 1},
    {"rear pawn of a doubled pair", "4k3/8/8/8/4P3/8/4P3/4K3 w - - 0 1", "e2", -15, 5, 1, 1},
    {"d3 backward: neighbours one row ahead, blocked by d4", "4k3/8/8/8/2PpP3/3P4/8/4K3 w - - 0 1", "d3", 7, 24, 0, 0},
    {"d3 with an empty d4 is not backward", "4k3/8/8/8/2P1P3/3P4/8/4K3 w - - 0 1", "d3", 15, 34, 1, 0},
    {"d3 backward on a half-open file, held by c7", "4k3/2p5/8/2P1P3/8/3P4/8/4K3 w - - 0 1", "d3", -1, 24, 0, 0},
    {"d2 on its starting row, neighbours on row 3", "4k3/8/8/2P1P3/8/8/3P4/4K3 w - - 0 1", "d2", -11, 15, 1, 0},
    {"d2, neighbours on row 4 and a pawn on d4", "4k3/8/8/8/2PpP3/8/3P4/4K3 w - - 0 1", "d2", -3, 15, 0, 0},
    {"d2, neighbours on row 4, d3 and d4 empty", "4k3/8/8/8/2P1P3/8/3P4/4K3 w - - 0 1", "d2", 5, 25, 1, 0},
    {"black d7 backward by the rule on the c-file white pawn", "4k3/3p4/8/4p3/2P5/8/8/4K3 b - - 0 1", "d7", -11, 15, 0,
     0},
    {"white d2 in the mirrored set-up is not backward", "4k3/8/8/2p5/4P3/8/3P4/4K3 w - - 0 1", "d2", 5, 25, 0, 0},
    {"e5 candidate with F 3, f4 defends", "4k3/3p4/8/4P3/5P2/8/8/4K3 w - - 0 1", "e5", 35, 82, 0, 0},
};

TEST(PawnStructure, TermsOfSinglePawns) {
  for (const pawn_case& c : pawn_cases) {
    setup_hce_position(c.fen);
    const int s = sq(c.square);
    // Catches a row whose square does not match its position. A failed ASSERT leaves the test
    // function, so the rows after it do not run, while the EXPECT lines below let the loop go on.
    ASSERT_EQ(square_piece[s], piece_pawn) << c.what;
    // The colour of the pawn picks the function, not the side to move: the d7 row of the start
    // position is scored as black with white to move.
    const pawn_terms t = square_colour[s] == colour_white ? pawn_structure_white(s) : pawn_structure_black(s);
    EXPECT_EQ(t.mg, c.mg) << c.what;
    EXPECT_EQ(t.eg, c.eg) << c.what;
    EXPECT_EQ(t.passed, c.passed) << c.what;
    EXPECT_EQ(t.isolated, c.isolated) << c.what;
  }
}

// Entry i stands for file i - 1 (a = 0) and holds a board row, with row 0 at rank 8. White has d2
// and d3, so entry 4 is 6, the row of d2; black has c7 and c6, so entry 3 is 1, the row of c7.
// Files without a pawn, and the border entries 0 and 9, hold 0 for white and 7 for black.
TEST(PawnStructure, RankTableHoldsTheRearmostPawns) {
  setup_hce_position("4k3/2p1p3/2p5/3p4/8/3P4/P2P4/4K3 w - - 0 1");
  const int white[10] = {0, 6, 0, 0, 6, 0, 0, 0, 0, 0};
  const int black[10] = {7, 7, 7, 1, 3, 1, 7, 7, 7, 7};
  for (int i = 0; i < 10; ++i) {
    EXPECT_EQ(pawn_rank_table[colour_white][i], white[i]) << "white entry " << i;
    EXPECT_EQ(pawn_rank_table[colour_black][i], black[i]) << "black entry " << i;
  }
  // Copied before the recomputation, so the comparison is with the key the set-up left behind.
  const uint64_t key = pawn_key;
  EXPECT_EQ(compute_pawn_key(), key);
  EXPECT_NE(key, 0u);
}

// Tests of this fixture write marked entries into the pawn table, so the tables are cleared after
// each one. slot() works out its index from the current pawn_key on each call and must therefore
// follow the set-up; it returns a reference, so a test can alter the entry in place.
class PawnStage : public testing::Test {
 protected:
  void SetUp() override { init_engine_for_tests(); }
  void TearDown() override { clear_hash_tables(); }
  static pawn_hash_entry& slot() { return pawn_hash[pawn_key % pawn_hash_entries]; }
};

TEST_F(PawnStage, StartPositionSums) {
  setup_hce_position(start_position_fen);
  eval_pawn_stage();
  const pawn_hash_entry& e = slot();
  EXPECT_EQ(e.key, pawn_key);
  EXPECT_EQ(e.white_mg, -30);
  EXPECT_EQ(e.black_mg, -30);
  // Eight pawns at 30, less 5 for each of the two centre pawns, give 230; the single-pawn rows
  // above show 30 for a2 and 25 for e2.
  EXPECT_EQ(e.white_eg, 8 * 30 - 10);
  EXPECT_EQ(e.black_eg, 8 * 30 - 10);
  EXPECT_EQ(e.white_passed | e.black_passed | e.isolated, 0u);
  EXPECT_EQ(mg_score[colour_white], -30);
  EXPECT_EQ(eg_score[colour_black], 230);
}

// Passed pawns are scored at every evaluation, from the entry's bitboards,
// whether the structure was found in the table or computed.
TEST_F(PawnStage, PassedPawnsAreRescoredOnAHit) {
  setup_hce_position("4k3/8/4P3/8/4K3/8/8/8 w - - 0 1");
  eval_pawn_stage();
  // A copy, not a reference: the structure sums and bitboards are still needed after the slot is
  // overwritten below.
  const pawn_hash_entry e = slot();
  EXPECT_EQ(e.white_passed, 1ULL << sq("e6"));
  EXPECT_EQ(e.isolated, 1ULL << sq("e6"));
  const int structure_mg = e.white_mg, structure_eg = e.white_eg;
  int passed_mg = 0, passed_eg = 0;
  // The last argument is 1 because e6 is also in the isolated bitboard. This is the call of the
  // row "the same pawn isolated" further down, so it yields 46 and 578.
  eval_white_passed_pawn(sq("e6"), &passed_mg, &passed_eg, 1);
  EXPECT_EQ(mg_score[colour_white], structure_mg + passed_mg);
  EXPECT_EQ(eg_score[colour_white], structure_eg + passed_eg);

  // A marked entry with the same key is used as it stands (a new set-up
  // would clear the table, so the sums are reset by hand).
  slot().white_mg = 1000;
  // With the passed bitboard emptied, the second run must add nothing to the structure sums. A
  // recomputed structure would lose the 1000 and bring the passed-pawn value back.
  slot().white_passed = 0;
  mg_score[colour_white] = eg_score[colour_white] = 0;
  eval_pawn_stage();
  EXPECT_EQ(mg_score[colour_white], 1000);
  EXPECT_EQ(eg_score[colour_white], structure_eg);
}

// An entry of another configuration in the slot is replaced, never used.
TEST_F(PawnStage, ForeignEntryInTheSlotIsReplaced) {
  setup_hce_position(start_position_fen);
  // Placed straight into the slot of the current key with one key bit changed, so only the key
  // comparison can reject it. Its sums of 999 and full bitboards would show in the score if they
  // were used.
  slot() = {pawn_key ^ 0x10000, 999, 999, 999, 999, ~0ULL, ~0ULL, ~0ULL};
  eval_pawn_stage();
  EXPECT_EQ(slot().key, pawn_key);
  EXPECT_EQ(mg_score[colour_white], -30);
  EXPECT_EQ(slot().white_passed, 0u);
}

// Key 0 leads to slot 0. The sums must stay 0 whether the entry found there matches or is computed
// afresh.
TEST_F(PawnStage, PawnlessPositionHasKeyZeroAndNoTerms) {
  setup_hce_position("4k3/8/8/8/8/8/8/R3K3 w - - 0 1");
  eval_pawn_stage();
  EXPECT_EQ(pawn_key, 0u);
  EXPECT_EQ(mg_score[colour_white], 0);
  EXPECT_EQ(eg_score[colour_white], 0);
  EXPECT_EQ(mg_score[colour_black], 0);
  EXPECT_EQ(eg_score[colour_black], 0);
}

struct passed_case {
  const char* what;
  const char* fen;
  const char* square;
  int isolated;
  int mg, eg;
};

// K = 2 x distance(front, enemy king) - distance(front, own king) / 2 + 12.
const passed_case passed_cases[] = {
    {"e6, K 13, race won against the king on e8", "4k3/8/4P3/8/4K3/8/8/8 w - - 0 1", "e6", 0, 57, 122 + 480},
    {"the same pawn isolated", "4k3/8/4P3/8/4K3/8/8/8 w - - 0 1", "e6", 1, 46, 98 + 480},
    {"a black knight switches the race off", "1n2k3/8/4P3/8/4K3/8/8/8 w - - 0 1", "e6", 0, 57, 122},
    {"a7: K 21, free promotion square, race", "8/P7/8/8/8/8/k7/6K1 w - - 0 1", "a7", 0, 87, 287 + 60 + 800},
    {"e5, enemy king two steps from h4, white to move: race", "8/8/8/4P3/5k2/8/8/K7 w - - 0 1", "e5", 0, 35,
     77 + 18 + 240},
    {"the same with black to move: one step less, no race", "8/8/8/4P3/5k2/8/8/K7 b - - 0 1", "e5", 0, 35, 77 + 18},
    {"two own rooks behind, a knight between, an enemy rook too", "4k3/8/8/3P4/3R4/3N4/3r4/3RK3 w - - 0 1", "d5", 0, 35,
     77 + 18 + 140},
    {"black d4 with the race to a5", "4k3/8/8/8/3p4/8/8/4K3 w - - 0 1", "d4", 0, 35, 77 + 18 + 240},
    {"black d4 with the race, black to move", "4k3/8/8/8/3p4/8/8/4K3 b - - 0 1", "d4", 0, 35, 77 + 18 + 240},
    {"front square attacked by the king on c2: no free path", "4k3/8/8/8/3p4/8/2K5/8 w - - 0 1", "d4", 0, 35, 70 + 240},
};

// Worked example for e6: the front square e7 is 1 step from the king on e8 and 3 from the king on
// e4, so K = 2 - 3 / 2 + 12 = 13 with integer division.
TEST(PassedPawns, ValuesFromRankKingsPathRaceAndRooks) {
  for (const passed_case& c : passed_cases) {
    setup_hce_position(c.fen);
    const int s = sq(c.square);
    // Started at -1 to show that the functions assign their results: adding to them would give 56
    // instead of 57 in the first row.
    int mg = -1, eg = -1;
    if (square_colour[s] == colour_white) eval_white_passed_pawn(s, &mg, &eg, c.isolated);
    else eval_black_passed_pawn(s, &mg, &eg, c.isolated);
    EXPECT_EQ(mg, c.mg) << c.what;
    EXPECT_EQ(eg, c.eg) << c.what;
  }
}

}  // namespace
