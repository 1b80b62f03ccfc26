// Piece-square tables with material folded in, and the quick tapered
// evaluation through the evaluation cache.
#include <gtest/gtest.h>

#include "board/board.h"
#include "eval/evaluate.h"
#include "eval/pesto.h"
#include "runtime/settings.h"
#include "search/tt.h"

namespace {

// Checks the piece-square tables against their source rows, then the quick evaluation built on
// them. The table tests take the material off again, compare black's entries with white's mirrored
// ones and add up a start position. The evaluation tests set the global sums, phase, side and key
// by hand, without a board, and call evaluate_pesto. Since that call answers from the cache when
// the key matches, a test that keeps the key must empty the slot before it expects a fresh value.
constexpr int mg_material[6] = {82, 337, 365, 477, 1025, 0};
constexpr int eg_material[6] = {94, 281, 297, 512, 936, 0};

// The tables have twelve rows, six piece types for each colour, and are indexed by colour * 6 +
// type.
int white_index(int type) { return colour_white * 6 + type; }
int black_index(int type) { return colour_black * 6 + type; }

// Source value of a white piece: the table entry less its material.
int mg_source(int type, int square) { return pesto_mg_table[white_index(type)][square] - mg_material[type]; }
// Takes off the endgame material: a white pawn on a7 has 272 in the table, less 94 gives 178.
int eg_source(int type, int square) { return pesto_eg_table[white_index(type)][square] - eg_material[type]; }

// The tables are filled once before the first test of the suite; the tests only read them.
class PestoTables : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { init_pesto_tables(); }
};

// Takes the source function as a parameter, so the same loop serves middlegame and endgame. The
// row is a reference to an array of exactly eight values, so a shorter one does not compile.
void expect_row(int (*source)(int, int), int type, int first_square, const int (&row)[8]) {
  for (int file = 0; file < 8; ++file)
    EXPECT_EQ(source(type, first_square + file), row[file]) << "square " << first_square + file;
}

TEST_F(PestoTables, RowsMatchThePublishedTables) {
  struct Row {
    const char* what;
    bool middlegame;
    int type;
    // Squares count from a8 = 0, so 0 starts rank 8, 8 starts rank 7 and 56 starts rank 1.
    int first_square;
    int values[8];
  };
  const Row rows[] = {
      {"pawn mg rank 8", true, piece_pawn, 0, {0, 0, 0, 0, 0, 0, 0, 0}},
      {"pawn mg rank 7", true, piece_pawn, 8, {98, 134, 61, 95, 68, 126, 34, -11}},
      {"pawn mg rank 1", true, piece_pawn, 56, {0, 0, 0, 0, 0, 0, 0, 0}},
      {"pawn eg rank 8", false, piece_pawn, 0, {0, 0, 0, 0, 0, 0, 0, 0}},
      {"pawn eg rank 7", false, piece_pawn, 8, {178, 173, 158, 134, 147, 132, 165, 187}},
      {"knight mg rank 8", true, piece_knight, 0, {-167, -89, -34, -49, 61, -97, -15, -107}},
      {"knight eg rank 8", false, piece_knight, 0, {-58, -38, -13, -28, -31, -27, -63, -99}},
      {"bishop mg rank 8", true, piece_bishop, 0, {-29, 4, -82, -37, -25, -42, 7, -8}},
      {"bishop eg rank 8", false, piece_bishop, 0, {-14, -21, -11, -8, -7, -9, -17, -24}},
      {"rook mg rank 8", true, piece_rook, 0, {32, 42, 32, 51, 63, 9, 31, 43}},
      {"rook eg rank 8", false, piece_rook, 0, {13, 10, 18, 15, 12, 12, 8, 5}},
      {"queen mg rank 8", true, piece_queen, 0, {-28, 0, 29, 12, 59, 44, 43, 45}},
      {"queen eg rank 8", false, piece_queen, 0, {-9, 22, 22, 27, 27, 19, 10, 20}},
      {"king mg rank 8", true, piece_king, 0, {-65, 23, 16, -15, -56, -34, 2, 13}},
      {"king eg rank 8", false, piece_king, 0, {-74, -35, -18, -18, -11, 15, 4, -17}},
      {"king mg rank 1", true, piece_king, 56, {-15, 36, 12, -54, 8, -28, 24, 14}},
      {"king eg rank 1", false, piece_king, 56, {-53, -34, -21, -11, -28, -14, -24, -43}},
  };
  for (const Row& r : rows) {
    // Adds the row's name to failures reported inside expect_row, which knows just the square
    // number.
    SCOPED_TRACE(r.what);
    expect_row(r.middlegame ? mg_source : eg_source, r.type, r.first_square, r.values);
  }
}

TEST_F(PestoTables, BlackReadsTheMirroredRankWithTheSameMaterial) {
  for (int type = 0; type < 6; ++type) {
    for (int sq = 0; sq < 64; ++sq) {
      // sq ^ 56 keeps the file and flips the rank. Whole entries are compared, so a difference in
      // material between the colours would fail here as well.
      ASSERT_EQ(pesto_mg_table[black_index(type)][sq], pesto_mg_table[white_index(type)][sq ^ 56])
          << "type " << type << " square " << sq;
      ASSERT_EQ(pesto_eg_table[black_index(type)][sq], pesto_eg_table[white_index(type)][sq ^ 56])
          << "type " << type << " square " << sq;
    }
  }
  // a2 for black is a7 for white: 98 + 82 in the middlegame, 178 + 94 late.
  EXPECT_EQ(pesto_mg_table[black_index(piece_pawn)][48], 180);
  // Square 48 is a2, and 48 ^ 56 = 8 is a7.
  EXPECT_EQ(pesto_eg_table[black_index(piece_pawn)][48], 272);
  // e1 for white, e8 for black: the king's -28 endgame entry, no material.
  EXPECT_EQ(pesto_eg_table[white_index(piece_king)][60], -28);
  EXPECT_EQ(pesto_eg_table[black_index(piece_king)][4], -28);
}

// Places all 32 pieces through the tables without a board. White's squares are black's with the
// rank flipped, so equal sums follow from the mirroring checked above.
TEST_F(PestoTables, StartPositionSumsAreEqualWithPhase24) {
  const int back_rank[8] = {piece_rook, piece_knight, piece_bishop, piece_queen,
                            piece_king, piece_bishop, piece_knight, piece_rook};
  int mg[2] = {0, 0}, eg[2] = {0, 0}, phase = 0;
  // Captures by reference and adds one piece to the sums of its colour. The phase is a single
  // count over both colours, which reaches 24 with all pieces present.
  auto add = [&](int colour, int type, int sq) {
    mg[colour] += pesto_mg_table[colour * 6 + type][sq];
    eg[colour] += pesto_eg_table[colour * 6 + type][sq];
    phase += phase_weight[type];
  };
  for (int file = 0; file < 8; ++file) {
    add(colour_black, back_rank[file], file);
    add(colour_black, piece_pawn, 8 + file);
    add(colour_white, piece_pawn, 48 + file);
    add(colour_white, back_rank[file], 56 + file);
  }
  EXPECT_EQ(mg[colour_white], mg[colour_black]);
  EXPECT_EQ(eg[colour_white], eg[colour_black]);
  EXPECT_EQ(phase, 24);
}

// evaluate_pesto reads the sums, the phase, the side to move and the cache;
// the fixture sets them by hand and gives the test a cache of its own when
// none exists yet.
class QuickEvaluation : public ::testing::Test {
 protected:
  void SetUp() override {
    init_pesto_tables();
    // The globals are saved before any of them is changed, so that TearDown can hand them back to
    // whichever test runs next in the same process.
    saved_key = hash_key;
    saved_side = side_to_move;
    saved_phase = phase_counter;
    for (int c = 0; c < 2; ++c) {
      saved_mg[c] = pesto_mg_sum[c];
      saved_eg[c] = pesto_eg_sum[c];
    }
    // The size has to be set before size_hash_tables and the allocation that follows it.
    // own_tables records that the cache was made here and must be freed here.
    if (eval_cache == nullptr) {
      saved_hash_mb = hash_size_mb;
      hash_size_mb = 8;
      size_hash_tables();
      allocate_hash_tables();
      own_tables = true;
    }
    // A fixed key that stands for no position; its slot is emptied so that the first call of each
    // test computes its value.
    hash_key = 0x5eed5eed12345678ULL;
    eval_cache[eval_cache_slot(hash_key)] = {0, 0};
  }
  void TearDown() override {
    hash_key = saved_key;
    side_to_move = saved_side;
    phase_counter = saved_phase;
    for (int c = 0; c < 2; ++c) {
      pesto_mg_sum[c] = saved_mg[c];
      pesto_eg_sum[c] = saved_eg[c];
    }
    // Tables that existed before the test are left alone. The old size is put back after the
    // freeing.
    if (own_tables) {
      free_hash_tables();
      hash_size_mb = saved_hash_mb;
    }
  }
  // Writes exactly what the evaluation reads apart from the key. As hash_key stays the same, a
  // score already in the slot still answers for the new values.
  void set_position(int side, int phase, int white_mg, int black_mg, int white_eg, int black_eg) {
    side_to_move = side;
    side_not_to_move = side ^ 1;
    phase_counter = phase;
    pesto_mg_sum[colour_white] = white_mg;
    pesto_mg_sum[colour_black] = black_mg;
    pesto_eg_sum[colour_white] = white_eg;
    pesto_eg_sum[colour_black] = black_eg;
  }

  uint64_t saved_key = 0;
  int saved_side = 0;
  int saved_phase = 0;
  int saved_mg[2] = {0, 0};
  int saved_eg[2] = {0, 0};
  int saved_hash_mb = 0;
  bool own_tables = false;
};

// The value is (mg * phase + eg * (24 - phase)) / 24 with the phase capped at 24, negated for
// black. Halfway, (100 * 12 + 200 * 12) / 24 = 150. Integer division cuts towards zero, so -31 /
// 24 gives -1 for white and 1 for black, where rounding down would give -2.
TEST_F(QuickEvaluation, TaperedValueFromTheSideToMovesView) {
  struct Case {
    const char* what;
    int side;
    int phase;
    int mg;  // white minus black, middlegame
    int eg;  // white minus black, endgame
    int expected;
  };
  const Case cases[] = {
      {"full middlegame", colour_white, 24, 120, -600, 120},
      {"full middlegame, black to move", colour_black, 24, 120, -600, -120},
      {"phase above 24 counts as 24", colour_white, 30, 120, -600, 120},
      {"three queens' worth of phase", colour_black, 36, -50, 900, 50},
      {"bare endgame", colour_white, 0, 120, -600, -600},
      {"halfway", colour_white, 12, 100, 200, 150},
      {"-7/24 truncates to 0", colour_white, 1, -7, 0, 0},
      {"-31/24 truncates to -1", colour_white, 1, -31, 0, -1},
      {"-31/24 for black gives 1", colour_black, 1, -31, 0, 1},
      {"47/24 truncates to 1", colour_white, 1, 47, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Every row uses the same key, so without this the second row would get the first row's score.
    eval_cache[eval_cache_slot(hash_key)] = {0, 0};
    // Uneven absolute sums, so that a swapped colour shows.
    set_position(c.side, c.phase, 4000 + c.mg, 4000, 3000 + c.eg, 3000);
    EXPECT_EQ(evaluate_pesto(), c.expected);
  }
}

TEST_F(QuickEvaluation, BareKingsScoreTheKingsEndgameEntries) {
  // White king g1, black king a8: endgame -24 against a8 read as a1 (-53).
  const int white_eg = pesto_eg_table[white_index(piece_king)][62];
  const int black_eg = pesto_eg_table[black_index(piece_king)][0];
  ASSERT_EQ(white_eg, -24);
  ASSERT_EQ(black_eg, -53);
  // With phase 0 the middlegame sums have no weight, and the endgame gives -24 - (-53) = 29.
  set_position(colour_white, 0, pesto_mg_table[white_index(piece_king)][62], pesto_mg_table[black_index(piece_king)][0],
               white_eg, black_eg);
  EXPECT_EQ(evaluate_pesto(), 29);
  // The key does not change with the side here, so the stored 29 would be returned for black
  // instead of -29.
  eval_cache[eval_cache_slot(hash_key)] = {0, 0};
  side_to_move = colour_black;
  EXPECT_EQ(evaluate_pesto(), -29);
}

TEST_F(QuickEvaluation, ResultIsStoredAndAnsweredFromTheCache) {
  set_position(colour_white, 24, 500, 400, 0, 0);
  EXPECT_EQ(evaluate_pesto(), 100);
  // A reference to the slot, read after the call, so it shows the key and the score that
  // evaluate_pesto stored.
  const eval_cache_entry& entry = eval_cache[eval_cache_slot(hash_key)];
  EXPECT_EQ(entry.key, hash_key);
  EXPECT_EQ(entry.score, 100);
  // The sums change but the key does not: the cached score is trusted.
  set_position(colour_white, 24, 900, 400, 0, 0);
  // A fresh computation would give 900 - 400 = 500, so 100 can come only from the cache.
  EXPECT_EQ(evaluate_pesto(), 100);
}

TEST_F(QuickEvaluation, CacheMissesOnOtherKeyOrNoScore) {
  set_position(colour_white, 24, 500, 400, 0, 0);
  eval_cache_entry& entry = eval_cache[eval_cache_slot(hash_key)];
  // The slot is rewritten before each call, because a miss stores its result there and would turn
  // the next call into a hit.
  entry = {hash_key, no_score};
  EXPECT_EQ(evaluate_pesto(), 100) << "a slot holding no_score is a miss";
  // Written directly to the slot of hash_key, so it is the stored key and not the position in the
  // table that has to reject it.
  entry = {hash_key ^ 1, 777};
  EXPECT_EQ(evaluate_pesto(), 100) << "another key in the slot is a miss";
  // The sums still give 100, so -777 can come only from the entry. It is returned as stored,
  // without being computed again.
  entry = {hash_key, -777};
  EXPECT_EQ(evaluate_pesto(), -777) << "a matching key with a score is a hit";
}

}  // namespace
