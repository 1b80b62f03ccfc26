// The book asked in a position: the answer and the miss count, moves that
// the position does not allow, castling, the candidate table outside UCI,
// too many records, and the search driver's gate in front of the book.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "board/movegen.h"
#include "book/book.h"
#include "runtime/settings.h"
#include "search/driver.h"
#include "search/ordering.h"
#include "search/search.h"
#include "tests/book/book_files.h"
#include "tests/support/engine_process.h"
#include "tests/support/engine_setup.h"

namespace {

// Drives the book probe with small record files in temporary directories and checks the move, the
// miss count and the printed text. A test builds records, opens them, sets up a position and then
// probes; the records must carry the key of that same position, or the probe finds nothing. The
// path setting, the open book, the protocol mode and the miss count are globals, so the fixture
// saves or resets them around each test. Fixtures derived from it run tables of wrong moves,
// castling records and search limits.
class BookProbe : public ::testing::Test {
 protected:
  char saved_path[path_setting_size];
  int saved_mode = 0;

  void SetUp() override {
    init_engine_for_tests();
    std::memcpy(saved_path, book_path, sizeof saved_path);
    saved_mode = protocol_mode;
    // Mode 2 is UCI, in which a probe prints no candidate table; tests of the other dialects set
    // the mode themselves.
    protocol_mode = 2;
  }
  void TearDown() override {
    // Tests leave their book open, so without this the next one would start with foreign records.
    close_book();
    book_available = 0;
    book_miss_count = 0;
    std::memcpy(book_path, saved_path, sizeof saved_path);
    protocol_mode = saved_mode;
    init_engine_for_tests();
    setup_fen(book_start_fen);
  }
  // Writes the records as the book and opens it (quietly).
  void open_records(const std::vector<book_record>& records) {
    const std::string path = make_temp_dir() + "/book.bin";
    // A failed ASSERT returns only from this helper: the failure is recorded, but the calling test
    // goes on.
    ASSERT_TRUE(write_book(path, records));
    set_path_setting(book_path, path.c_str());
    // Lives to the end of the helper and swallows the message that open_book prints.
    stdout_capture quiet;
    open_book();
    ASSERT_NE(book_stream, nullptr);
  }
  std::string probe_text() {
    const packed_move m = probe_book();
    // The sentinel becomes "none" here, so hits and misses compare as strings and move_text is not
    // asked to print it.
    return m == no_book_move ? "none" : move_text(m);
  }
};

TEST_F(BookProbe, AnswersOnlyMovesTheBookHoldsForThePosition) {
  open_records(two_position_book());
  // The fixed seed makes the draws repeatable. At weights 3 and 1, d2d4 comes up about once in
  // four, so 200 draws are ample to see both moves.
  std::srand(1);
  std::set<std::string> seen;
  for (int i = 0; i < 200; ++i) {
    setup_fen(book_start_fen);
    seen.insert(probe_text());
  }
  EXPECT_EQ(seen, (std::set<std::string>{"e2e4", "d2d4"}));  // never the weight-0 c2c4
  setup_fen(book_after_e4_fen);
  const std::string reply = probe_text();
  EXPECT_TRUE(reply == "e7e5" || reply == "c7c5") << reply;
  EXPECT_EQ(book_miss_count, 0);
}

TEST_F(BookProbe, TheSameSeedGivesTheSameSequence) {
  open_records(two_position_book());
  // Reseeds on each call, so both runs start from the same random state. Probing plays no move, so
  // one setup_fen serves all sixty probes.
  auto sequence = [&] {
    std::srand(99);
    std::string moves;
    for (int i = 0; i < 30; ++i) moves += probe_text() + " ";
    return moves;
  };
  setup_fen(book_start_fen);
  const std::string first = sequence();
  EXPECT_EQ(sequence(), first);
  // Both moves must occur; a probe that gave one constant answer would pass the equality above
  // without drawing at all.
  EXPECT_NE(first.find("e2e4"), std::string::npos);
  EXPECT_NE(first.find("d2d4"), std::string::npos);
}

TEST_F(BookProbe, MissesAreCountedOnlyForPositionsNotInTheBook) {
  open_records(two_position_book());
  setup_fen("rnbqkbnr/pppppppp/8/8/8/P7/1PPPPPPP/RNBQKBNR b KQkq - 0 1");
  EXPECT_EQ(probe_text(), "none");
  // Asking again in the same position counts again: two probes, two misses.
  EXPECT_EQ(probe_text(), "none");
  EXPECT_EQ(book_miss_count, 2);
  // A closed book answers nothing and counts nothing.
  close_book();
  setup_fen(book_start_fen);
  EXPECT_EQ(probe_text(), "none");
  // The two misses from above are gone by now, and this probe has added none.
  EXPECT_EQ(book_miss_count, 0);
}

TEST_F(BookProbe, AnEmptyOrShortFileIsAMiss) {
  // A record takes 16 bytes (8 key, 2 move, 2 weight, 2 score, 1 depth, 1 learn), so neither zero
  // nor ten bytes hold a whole one.
  for (const std::string& bytes : {std::string(), std::string(10, '\x42')}) {
    const std::string path = make_temp_dir() + "/book.bin";
    ASSERT_TRUE(write_file(path, bytes));
    set_path_setting(book_path, path.c_str());
    {
      stdout_capture quiet;
      open_book();
    }
    setup_fen(book_start_fen);
    EXPECT_EQ(probe_text(), "none");
    // The second round also expects one, not two, so the count has to start afresh between the
    // rounds.
    EXPECT_EQ(book_miss_count, 1);
  }
}

struct wrong_move_case {
  const char* name;
  const char* fen;
  const char* move;
  uint16_t promotion_bits;  // written over the move's promotion field when non-zero
};
// GoogleTest finds this by argument-dependent lookup and prints the case's name in place of the
// raw bytes of the struct.
void PrintTo(const wrong_move_case& c, std::ostream* os) { *os << c.name; }

class BookWrongMove : public BookProbe, public ::testing::WithParamInterface<wrong_move_case> {};

// A record that names a move the position does not allow (a damaged book or
// a key collision) gives no book move and counts no miss.
TEST_P(BookWrongMove, IsNeverAnswered) {
  const wrong_move_case& c = GetParam();
  std::vector<book_record> records = {{fen_key(c.fen), c.move, 10}};
  const std::string path = make_temp_dir() + "/book.bin";
  std::string bytes = book_bytes(records);
  // Byte 8 is the high byte of the big-endian move field, right after the key. The promotion is
  // bits 12 to 14 of the field, so bits 4 to 6 here, which 0x8F clears. For e7e8 the field is
  // 0x0D3C, and promotion 6 turns 0x0D into 0x6D. The patch is needed because encode_book_move
  // writes only 0 to 4.
  if (c.promotion_bits) bytes[8] = (char)((bytes[8] & 0x8F) | c.promotion_bits << 4);
  ASSERT_TRUE(write_file(path, bytes));
  set_path_setting(book_path, path.c_str());
  {
    stdout_capture quiet;
    open_book();
  }
  setup_fen(c.fen);
  EXPECT_EQ(probe_text(), "none");
  // The key was found, so this is no miss even though its record cannot be played.
  EXPECT_EQ(book_miss_count, 0);
}

INSTANTIATE_TEST_SUITE_P(Records, BookWrongMove,
                         ::testing::Values(
                             // The knight on e2 is pinned against its king by the rook on e8.
                             wrong_move_case{"LeavesTheKingInCheck", "4r1k1/8/8/8/8/8/4N3/4K3 w - - 0 1", "e2c3", 0},
                             // Castling through an attacked square.
                             wrong_move_case{"CastlesThroughCheck", "4k3/8/8/8/8/5r2/8/4K2R w K - 0 1", "e1h1", 0},
                             // A rook on e1 beside its own king on h1: not the rook's move to g1.
                             wrong_move_case{"RookOntoItsOwnKing", "3k4/8/8/8/8/8/8/4R2K w - - 0 1", "e1h1", 0},
                             wrong_move_case{"NoSuchMove", book_start_fen, "a1a5", 0},
                             wrong_move_case{"OpponentsPiece", book_start_fen, "e7e5", 0},
                             wrong_move_case{"EmptySquare", book_start_fen, "e4e5", 0},
                             // A promotion value beyond the queen.
                             wrong_move_case{"PromotionValueSix", "8/4P3/8/8/8/8/k7/4K3 w - - 0 1", "e7e8", 6}),
                         [](const auto& info) { return std::string(info.param.name); });

// The record holds the king-takes-rook text and played holds the text expected of the engine.
// WhiteShort and RookMove both store e1h1; only the piece standing on e1 tells them apart.
struct castle_case {
  const char* name;
  const char* fen;
  const char* record;
  const char* played;
  bool castles;
};
void PrintTo(const castle_case& c, std::ostream* os) { *os << c.name; }

class BookCastling : public BookProbe, public ::testing::WithParamInterface<castle_case> {};

TEST_P(BookCastling, KingTakesRookIsPlayedAsCastlingOnlyWhenItIs) {
  const castle_case& c = GetParam();
  // With a single record of weight 1 the draw has one possible outcome, so no seed is needed.
  open_records({{fen_key(c.fen), c.record, 1}});
  setup_fen(c.fen);
  const packed_move m = probe_book();
  ASSERT_NE(m, no_book_move);
  EXPECT_EQ(move_text(m), c.played);
  // The text e1g1 shows only the king's squares, so the flag is checked as well.
  EXPECT_EQ((move_flags(m) & move_castle) != 0, c.castles);
}

INSTANTIATE_TEST_SUITE_P(
    Records, BookCastling,
    ::testing::Values(castle_case{"WhiteShort", "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "e1h1", "e1g1", true},
                      castle_case{"WhiteLong", "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "e1a1", "e1c1", true},
                      castle_case{"BlackShort", "r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", "e8h8", "e8g8", true},
                      castle_case{"BlackLong", "r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1", "e8a8", "e8c8", true},
                      // A rook on e1 that may go to h1: the record is the rook move.
                      castle_case{"RookMove", "3k4/8/8/8/8/8/7K/4R3 w - - 0 1", "e1h1", "e1h1", false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(BookProbe, OneHundredRecordsAreUsedAndMoreGiveNoMove) {
  const uint64_t key = fen_key(book_start_fen);
  for (int n : {100, 101}) {
    std::vector<book_record> records;
    // The fillers push the weighted record to the end. With n = 100 it is the hundredth, so all
    // records must be read to answer it; with n = 101 the limit is passed by one.
    for (int i = 0; i < n - 1; ++i) records.push_back({key, "a2a3", 0});
    records.push_back({key, "h2h4", 5});  // the only record with weight
    open_records(records);
    setup_fen(book_start_fen);
    for (int mode : {2, 1, 0}) {
      protocol_mode = mode;
      std::string move, text;
      {
        // The capture ends before the checks below, so that their failure messages reach the real
        // output.
        stdout_capture out;
        move = probe_text();
        text = out.text();
      }
      const bool warned = text.find("# Too many moves in this position (max=100)\n") != std::string::npos;
      EXPECT_EQ(move, n == 100 ? "h2h4" : "none") << n << " " << mode;
      // The mode decides only whether the warning is printed; the move is refused in all three
      // modes.
      EXPECT_EQ(warned, n == 101 && mode != 2) << n << " " << mode;
    }
    protocol_mode = 2;
    EXPECT_EQ(book_miss_count, 0);
  }
}

TEST_F(BookProbe, CandidateTableOutsideUciOnly) {
  open_records(two_position_book());
  setup_fen(book_start_fen);
  for (int mode : {1, 0}) {
    protocol_mode = mode;
    std::srand(3);
    // Takes the number the probe is expected to draw, then the seed is set again so that the probe
    // gets the same one. The range 0 to 9999 stands for 0.00 to 99.99 percent.
    const int draw = std::rand() % 10000;
    std::srand(3);
    std::string move, text;
    {
      stdout_capture out;
      move = probe_text();
      text = out.text();
    }
    char random_line[64];
    std::snprintf(random_line, sizeof random_line, "# Random Weight (0-100): %5.2f%%\n", draw * 0.01);
    // The weights 3, 1 and 0 sum to 4, which gives 75, 25 and 0 percent. The score 40000 exceeds a
    // signed 16-bit value and still appears unsigned in the Score column. The key is written out,
    // so an error shared by fen_key and the probe would show here.
    EXPECT_EQ(text, std::string("# Key: 463b96181691fc9c\n") + random_line +
                        "# Move\tWeight\tScore\t CP\tDepth\tLearn\n"
                        "# ----\t------\t-----\t --\t-----\t-----\n"
                        "# e2e4\t75.00%\t  100\t    0\t12\t  1\n"
                        "# d2d4\t25.00%\t40000\t  -38\t 8\t  0\n"
                        "# c2c4\t 0.00%\t    0\t    0\t 0\t  0\n")
        << mode;
    // The first 75 percent belong to e2e4: a draw of 7499 gives e2e4, 7500 gives d2d4.
    EXPECT_EQ(move, draw * 0.01 < 75.0 ? "e2e4" : "d2d4");
  }
  protocol_mode = 2;
  std::string text;
  {
    stdout_capture out;
    probe_text();
    text = out.text();
  }
  EXPECT_EQ(text, "");
}

TEST_F(BookProbe, OpeningReportsInTheDialectsForm) {
  const std::string dir = make_temp_dir();
  ASSERT_TRUE(write_book(dir + "/book.bin", two_position_book()));
  // The prefix follows the mode: "info string " for 2, "# " for 1 and nothing for 0.
  struct {
    int mode;
    std::string path, message;
  } cases[] = {
      {2, dir + "/book.bin", "info string Opening book loaded!\n"},
      {1, dir + "/book.bin", "# Opening book loaded!\n"},
      {0, dir + "/book.bin", "Opening book loaded!\n"},
      {2, dir + "/none.bin", "info string Opening book missing!\n"},
      {1, dir + "/none.bin", "# Opening book missing!\n"},
      {0, dir, "Opening book missing!\n"},  // a directory is no book
  };
  for (const auto& c : cases) {
    protocol_mode = c.mode;
    set_path_setting(book_path, c.path.c_str());
    std::string text;
    {
      stdout_capture out;
      open_book();
      text = out.text();
    }
    EXPECT_EQ(text, c.message) << c.path;
    // The missing books come after loaded ones, so a failed opening must also leave no earlier
    // stream behind.
    EXPECT_EQ(book_stream != nullptr, c.message.find("loaded") != std::string::npos) << c.path;
  }
  // A failed opening leaves the flag as it was.
  book_available = 1;
  set_path_setting(book_path, (dir + "/none.bin").c_str());
  {
    stdout_capture quiet;
    open_book();
  }
  EXPECT_EQ(book_available, 1);
}

struct gate_case {
  const char* name;
  const char* fen;
  int misses_before;
  bool book_move;
  const char* move;  // the position's one record
};
void PrintTo(const gate_case& c, std::ostream* os) { *os << c.name; }

class BookGate : public BookProbe, public ::testing::WithParamInterface<gate_case> {};

// The driver asks the book in a normal search while fewer than three misses
// are counted and the game is at most 59 plies old.
TEST_P(BookGate, DriverAsksTheBookOnlyWithinItsLimits) {
  const gate_case& c = GetParam();
  open_records({{fen_key(c.fen), c.move, 1}});
  setup_fen(c.fen);
  // Set after the book and the position are in place, because the count can start afresh during
  // those steps.
  book_miss_count = c.misses_before;
  prepare_fixed_depth(2);
  std::string text;
  {
    stdout_capture out;
    find_best_move();
    text = out.text();
  }
  // The mode is a global that would outlast this test.
  search_mode = 0;
  const std::string best = move_text(pv_table[0][0]);
  if (c.book_move) {
    // "Book move.\n" has 11 characters, so finding it first at size minus 11 means it is printed
    // once, as the very last text.
    EXPECT_EQ(text.find("Book move.\n"), text.size() - 11) << text;
    EXPECT_EQ(best, c.move);
    // A book answer leaves a line of one move, with no expected reply after it.
    EXPECT_EQ(pv_table[0][1], no_move);
    // An answer from the book clears earlier misses: the TwoMisses case starts at 2 and ends at 0.
    EXPECT_EQ(book_miss_count, 0);
  } else {
    EXPECT_EQ(text.find("Book move."), std::string::npos) << text;
    EXPECT_GT(node_count, 0u);
    // The position does have a record, so a book that was asked would have answered and cleared
    // the count. In ThreeMisses it stays at 3.
    EXPECT_EQ(book_miss_count, c.misses_before);
  }
}

// The ply is twice the move number less one, plus one for black: white at move 30 is 58, black 59,
// white at move 31 is 60.
INSTANTIATE_TEST_SUITE_P(Limits, BookGate,
                         ::testing::Values(gate_case{"Start", book_start_fen, 0, true, "a2a3"},
                                           gate_case{"TwoMisses", book_start_fen, 2, true, "a2a3"},
                                           gate_case{"ThreeMisses", book_start_fen, 3, false, "a2a3"},
                                           // History plies 58 and 59 (white and black at move 30), then 60.
                                           gate_case{"Ply58", "4k3/p7/8/8/8/8/P7/4K3 w - - 0 30", 0, true, "a2a3"},
                                           gate_case{"Ply59", "4k3/p7/8/8/8/8/P7/4K3 b - - 0 30", 0, true, "a7a6"},
                                           gate_case{"Ply60", "4k3/p7/8/8/8/8/P7/4K3 w - - 0 31", 0, false, "a2a3"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(BookProbe, OnlyANormalSearchAsksTheBook) {
  open_records(two_position_book());
  setup_fen(book_start_fen);
  prepare_fixed_depth(1);
  // The start position is in the book and no miss is counted, so only the mode keeps the book out.
  search_mode = 3;  // infinite analysis (the console does not wait for "stop")
  find_best_move();
  search_mode = 0;
  EXPECT_GT(node_count, 0u);
  EXPECT_EQ(book_miss_count, 0);
}

}  // namespace
