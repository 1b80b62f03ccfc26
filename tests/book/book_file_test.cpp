// Reading a book file: records, the binary search for the first record of
// a key, the run of records of one position, damaged and unusual files,
// the move text of a record and the weighted choice.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

#include "book/book.h"
#include "tests/book/book_files.h"
#include "tests/support/engine_process.h"
#include "tests/support/engine_setup.h"

namespace {

// A file opened for the test and closed afterwards.
struct open_file {
  FILE* f = nullptr;
  explicit open_file(const std::string& path) : f(std::fopen(path.c_str(), "rb")) {}
  ~open_file() {
    if (f) std::fclose(f);
  }
};

std::string file_with(const std::string& bytes) {
  const std::string path = make_temp_dir() + "/book.bin";
  EXPECT_TRUE(write_file(path, bytes));
  return path;
}

std::string file_with_keys(const std::vector<uint64_t>& keys) {
  std::vector<book_record> records;
  for (uint64_t k : keys) records.push_back({k, "e2e4", 1});
  return file_with(book_bytes(records));
}

TEST(BookRecord, FieldsAreReadBigEndian) {
  const std::string bytes("\x01\x23\x45\x67\x89\xab\xcd\xef\x03\x1c\x12\x34\x9c\x40\x07\xfe", 16);
  open_file file(file_with(bytes));
  ASSERT_NE(file.f, nullptr);
  book_entry e;
  ASSERT_EQ(read_book_entry(file.f, &e), 0);
  EXPECT_EQ(e.key, 0x0123456789abcdefull);
  EXPECT_EQ(e.move, 0x031c);
  EXPECT_EQ(e.weight, 0x1234);
  EXPECT_EQ(e.score, 0x9c40);
  EXPECT_EQ(e.depth, 7);
  EXPECT_EQ(e.learn, 0xfe);
  EXPECT_EQ(read_book_entry(file.f, &e), 1);  // end of file
}

TEST(BookRecord, APartialRecordIsEndOfFile) {
  open_file file(file_with(std::string(15, '\x11')));
  ASSERT_NE(file.f, nullptr);
  book_entry e;
  EXPECT_EQ(read_book_entry(file.f, &e), 1);
}

struct find_case {
  const char* name;
  uint64_t key;
  int64_t index;
  uint64_t found;
};
void PrintTo(const find_case& c, std::ostream* os) { *os << c.name; }

class FindBookEntry : public ::testing::TestWithParam<find_case> {};

// Keys 10, 20, 20, 20, 30, 40: the first record whose key is not below the
// searched key, else the last record.
TEST_P(FindBookEntry, LowerBoundOverRecordIndexes) {
  const find_case& c = GetParam();
  open_file file(file_with_keys({10, 20, 20, 20, 30, 40}));
  ASSERT_NE(file.f, nullptr);
  book_entry e;
  EXPECT_EQ(find_book_entry(file.f, c.key, &e), c.index);
  EXPECT_EQ(e.key, c.found);
}

INSTANTIATE_TEST_SUITE_P(Keys, FindBookEntry,
                         ::testing::Values(find_case{"BelowEveryKey", 5, 0, 10}, find_case{"First", 10, 0, 10},
                                           find_case{"FirstOfARun", 20, 1, 20}, find_case{"Between", 25, 4, 30},
                                           find_case{"Last", 40, 5, 40}, find_case{"AboveEveryKey", 50, 5, 40},
                                           find_case{"Largest", ~0ull, 5, 40}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FindBookEntryFile, ASingleRecord) {
  open_file file(file_with_keys({77}));
  book_entry e;
  EXPECT_EQ(find_book_entry(file.f, 77, &e), 0);
  EXPECT_EQ(e.key, 77u);
  book_entry list[book_candidate_limit];
  EXPECT_EQ(collect_book_entries(file.f, 77, list), 1);  // the scan ends at end of file
}

struct bad_file_case {
  const char* name;
  std::string bytes;
  uint64_t key;
  int64_t index;  // -1: no record
  int records;    // collected for key
};
void PrintTo(const bad_file_case& c, std::ostream* os) { *os << c.name; }

class BadBookFile : public ::testing::TestWithParam<bad_file_case> {};

TEST_P(BadBookFile, NeverReadsPastTheWholeRecords) {
  const bad_file_case& c = GetParam();
  open_file file(file_with(c.bytes));
  ASSERT_NE(file.f, nullptr);
  book_entry e;
  const int64_t index = find_book_entry(file.f, c.key, &e);
  EXPECT_EQ(index, c.index);
  if (index < 0) {
    EXPECT_NE(e.key, c.key);
  }
  book_entry list[book_candidate_limit];
  EXPECT_EQ(collect_book_entries(file.f, c.key, list), c.records);
}

std::string three_records() { return book_bytes({{10, "e2e4", 1}, {20, "d2d4", 1}, {30, "c2c4", 1}}); }

INSTANTIATE_TEST_SUITE_P(
    Files, BadBookFile,
    ::testing::Values(bad_file_case{"Empty", "", 0, -1, 0}, bad_file_case{"EmptyLargestKey", "", ~0ull, -1, 0},
                      bad_file_case{"ShorterThanOneRecord", std::string(15, '\0'), 0, -1, 0},
                      // A truncated last record: the whole records before it
                      // are found, its bytes are never taken for a record.
                      bad_file_case{"TrailingBytesLastKey", three_records() + std::string(5, '\x7f'), 30, 2, 1},
                      bad_file_case{"TrailingBytesAboveEveryKey", three_records() + std::string(5, '\x7f'), 31, 2, 0},
                      bad_file_case{"TrailingBytesFirstKey", three_records() + std::string(9, '\0'), 10, 0, 1}),
    [](const auto& info) { return std::string(info.param.name); });

// A book beyond 4 GiB (a sparse file: only its last records hold data, the
// rest reads as records of key 0): indexes and offsets past 2^31 bytes and
// 2^32 bytes are exact.
TEST(LargeBook, RecordsPastFourGiBAreFound) {
  const std::string path = make_temp_dir() + "/large.bin";
  const int64_t records = (int64_t(4) << 30) / 16 + 3;
  const int fd = open(path.c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0644);
  ASSERT_GE(fd, 0);
  if (ftruncate(fd, records * 16) != 0) {
    close(fd);
    GTEST_SKIP() << "the file system in /tmp cannot hold a sparse file of 4 GiB";
  }
  const std::string tail = book_bytes({{0x5000, "e2e4", 2}, {0x5000, "d2d4", 1}, {0x6000, "g1f3", 1}});
  ASSERT_EQ(pwrite(fd, tail.data(), tail.size(), (off_t)((records - 3) * 16)), (ssize_t)tail.size());
  close(fd);

  open_file file(path);
  ASSERT_NE(file.f, nullptr);
  book_entry e;
  EXPECT_EQ(find_book_entry(file.f, 0x5000, &e), records - 3);
  EXPECT_EQ(e.key, 0x5000u);
  EXPECT_EQ(find_book_entry(file.f, 0x6000, &e), records - 1);
  EXPECT_EQ(find_book_entry(file.f, 0x7000, &e), records - 1);
  EXPECT_EQ(e.key, 0x6000u);
  EXPECT_EQ(find_book_entry(file.f, 0, &e), 0);
  EXPECT_EQ(find_book_entry(file.f, 1, &e), records - 3);
  book_entry list[book_candidate_limit];
  ASSERT_EQ(collect_book_entries(file.f, 0x5000, list), 2);
  EXPECT_EQ(list[0].weight, 2);
  EXPECT_EQ(list[1].weight, 1);
}

// Records out of order: the search may miss a position, but whatever it
// collects belongs to the key searched.
TEST(UnsortedBook, CollectsOnlyRecordsOfTheKey) {
  std::vector<uint64_t> keys;
  for (uint64_t k = 1; k <= 40; ++k) keys.push_back((k * 7919) % 41 * 1000 + (k % 3));
  std::vector<book_record> records;
  for (uint64_t k : keys) {
    records.push_back({k, "e2e4", 1});
    records.push_back({k, "d2d4", 2});
  }
  open_file file(file_with(book_bytes(records)));
  ASSERT_NE(file.f, nullptr);
  for (uint64_t k : keys) {
    book_entry list[book_candidate_limit];
    const int n = collect_book_entries(file.f, k, list);
    EXPECT_LE(n, 2) << k;
    for (int i = 0; i < n; ++i) EXPECT_EQ(list[i].key, k);
  }
}

TEST(BookRun, AtMostOneHundredRecordsOfAPosition) {
  for (int n : {99, 100, 101, 150}) {
    std::vector<book_record> records = {{5, "a2a3", 1}};
    for (int i = 0; i < n; ++i) records.push_back({9, "e2e4", (uint16_t)i});
    records.push_back({12, "d2d4", 1});
    open_file file(file_with(book_bytes(records)));
    book_entry list[book_candidate_limit];
    const int count = collect_book_entries(file.f, 9, list);
    EXPECT_EQ(count, n <= book_candidate_limit ? n : book_candidate_limit + 1) << n;
    if (n <= book_candidate_limit) {
      EXPECT_EQ(list[n - 1].weight, n - 1);
    }
  }
}

struct text_case {
  const char* name;
  const char* fen;
  const char* record;  // the move as stored
  const char* text;    // as the engine reads it
};
void PrintTo(const text_case& c, std::ostream* os) { *os << c.name; }

class BookMoveText : public ::testing::TestWithParam<text_case> {};

TEST_P(BookMoveText, CastlingIsConvertedOnlyWhenItIsCastling) {
  const text_case& c = GetParam();
  setup_fen(c.fen);
  char text[8];
  book_move_to_text(text, encode_book_move(c.record));
  EXPECT_STREQ(text, c.text);
}

const char castle_fen[] = "r3k2r/pppppppp/8/8/8/8/PPPPPPPP/R3K2R w KQkq - 0 1";

INSTANTIATE_TEST_SUITE_P(
    Moves, BookMoveText,
    ::testing::Values(text_case{"Plain", book_start_fen, "e2e4", "e2e4"},
                      text_case{"QueenPromotion", "8/4P3/8/8/8/8/k7/4K3 w - - 0 1", "e7e8q", "e7e8q"},
                      text_case{"KnightPromotion", "8/4P3/8/8/8/8/k7/4K3 w - - 0 1", "e7e8n", "e7e8n"},
                      text_case{"WhiteShort", castle_fen, "e1h1", "e1g1"},
                      text_case{"WhiteLong", castle_fen, "e1a1", "e1c1"},
                      text_case{"BlackShort", castle_fen, "e8h8", "e8g8"},
                      text_case{"BlackLong", castle_fen, "e8a8", "e8c8"},
                      // A rook on e1 that goes to h1 is a rook move.
                      text_case{"RookAlongTheFirstRank", "3k4/8/8/8/8/8/8/4R1K1 w - - 0 1", "e1h1", "e1h1"},
                      text_case{"RookAlongTheEighthRank", "r3r1k1/8/8/8/8/8/8/3K4 b - - 0 1", "e8a8", "e8a8"},
                      // The king on e1 with no rook of its own on h1.
                      text_case{"KingBesideAKnight", "4k3/8/8/8/8/8/8/4K2N w - - 0 1", "e1h1", "e1h1"},
                      text_case{"KingBesideAnEnemyRook", "4k3/8/8/8/8/8/8/4K2r w - - 0 1", "e1h1", "e1h1"},
                      // Not one of the four texts.
                      text_case{"KingToG1", castle_fen, "e1g1", "e1g1"}),
    [](const auto& info) { return std::string(info.param.name); });

std::vector<book_entry> entries_with_weights(const std::vector<uint16_t>& weights) {
  std::vector<book_entry> list;
  for (uint16_t w : weights) list.push_back({1, 0, w, 0, 0, 0});
  return list;
}

struct choice_case {
  const char* name;
  std::vector<uint16_t> weights;
  double r;
  int chosen;
};
void PrintTo(const choice_case& c, std::ostream* os) { *os << c.name; }

class BookChoice : public ::testing::TestWithParam<choice_case> {};

TEST_P(BookChoice, FirstRecordWhoseCumulativeShareExceedsTheDraw) {
  const choice_case& c = GetParam();
  const auto list = entries_with_weights(c.weights);
  EXPECT_EQ(choose_book_entry(list.data(), (int)list.size(), c.r), c.chosen);
}

INSTANTIATE_TEST_SUITE_P(Draws, BookChoice,
                         ::testing::Values(choice_case{"Lowest", {3, 1, 0}, 0.0, 0},
                                           choice_case{"BelowTheFirstBoundary", {3, 1, 0}, 74.99, 0},
                                           choice_case{"OnTheFirstBoundary", {3, 1, 0}, 75.0, 1},
                                           choice_case{"Highest", {3, 1, 0}, 99.99, 1},
                                           choice_case{"ZeroWeightFirst", {0, 5}, 0.0, 1},
                                           choice_case{"AllWeightsZero", {0, 0, 0}, 50.0, 0},
                                           choice_case{"OneRecord", {7}, 99.99, 0},
                                           // Beyond 100: no record is reached, record 0 is taken.
                                           choice_case{"DrawAboveTheShares", {1, 1}, 100.0, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(BookChoiceRange, AZeroWeightRecordIsNeverDrawn) {
  const auto list = entries_with_weights({5, 0, 3, 0});
  for (int i = 0; i < 10000; ++i) {
    const int chosen = choose_book_entry(list.data(), 4, i * 0.01);
    EXPECT_TRUE(chosen == 0 || chosen == 2) << i;
  }
}

// The draws of the runtime generator, as the probe makes them, follow the
// weights (a loose bound; the seed is fixed, so the counts are too).
TEST(BookChoiceRange, FrequenciesFollowTheWeights) {
  const auto list = entries_with_weights({50, 30, 15, 5});
  int counts[4] = {};
  std::srand(20260101);
  const int draws = 20000;
  for (int i = 0; i < draws; ++i) ++counts[choose_book_entry(list.data(), 4, (std::rand() % 10000) * 0.01)];
  const double expected[4] = {0.50, 0.30, 0.15, 0.05};
  for (int i = 0; i < 4; ++i) EXPECT_NEAR((double)counts[i] / draws, expected[i], 0.02) << i;
}

}  // namespace
