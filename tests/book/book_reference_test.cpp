// The two real books - Debian's packaged gnuchess book and a book that
// Debian's Polyglot program makes from our own games (tests/book/games.pgn)
// - give, for a table of positions, the same key and the same records
// (move text after the castling conversion, weight) as an independent
// reader, and the probe answers one of those moves.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "board/fen.h"
#include "book/book.h"
#include "book/polyglot.h"
#include "runtime/settings.h"
#include "tests/book/book_files.h"
#include "tests/support/engine_process.h"
#include "tests/support/engine_setup.h"

namespace {

using book_moves = std::vector<std::pair<std::string, int>>;

// Checks position keys, record lookup and the probe against a separate Python reader. Each test
// hands a book and a table of move lines to compare_with_reference, which plays every line from
// the start position and compares the key, the records and the probe's answer. For that time its
// own file stands in the global book_stream. The tests then ask for a minimum number of positions
// found, since a book without matching records would agree with the reader on nothing at all.
// Absent tools or books lead to a skip.
bool exists(const std::string& path) {
  struct stat st;
  // True for a directory as well as for a file.
  return stat(path.c_str(), &st) == 0;
}

std::string reference_reader() { return std::string(VELMORA_SOURCE_DIR) + "/../shared/tools/polyglot_probe.py"; }

// Reads standard output only; callers add 2>&1 to see errors too. The exit status is dropped, so
// callers judge by the text, and a failed popen looks like a command that printed nothing.
std::string run(const std::string& command) {
  std::string out;
  FILE* p = popen(command.c_str(), "r");
  if (!p) return out;
  char buffer[4096];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, p)) > 0) out.append(buffer, n);
  pclose(p);
  return out;
}

// The key and the records the reference reader lists after the moves.
struct reference_answer {
  unsigned long long key = 0;
  book_moves moves;
  // Set only when the header was read and as many records were parsed as it announces.
  bool ok = false;
};

reference_answer ask_reference(const std::string& book, const std::vector<std::string>& moves) {
  std::string command = "python3 '" + reference_reader() + "' '" + book + "' --moves";
  for (const auto& m : moves) command += " " + m;
  const std::string out = run(command + " 2>&1");
  reference_answer a;
  int count = 0;
  const char* p = out.c_str();
  // Both the key and the count must be read, so an error message from Python ends here with ok
  // still false.
  if (std::sscanf(p, "key 0x%llx: %d", &a.key, &count) != 2) return a;
  // p stands on a newline and the line after it is parsed. After the last newline there is only
  // the terminator, which sscanf does not match, so a trailing newline adds no record.
  for (p = std::strchr(p, '\n'); p && *p; p = std::strchr(p + 1, '\n')) {
    char move[8];
    int weight;
    // %7s leaves room for the terminator in the eight bytes. Lines of another form are passed
    // over; a record lost that way shows in the count below.
    if (std::sscanf(p + 1, " %7s weight %d", move, &weight) == 2) a.moves.push_back({move, weight});
  }
  a.ok = (int)a.moves.size() == count;
  return a;
}

// Puts both lists in one order, by move text and then weight, so the comparison does not depend on
// the order in which either side lists records.
book_moves sorted(book_moves m) {
  std::sort(m.begin(), m.end());
  return m;
}

// Makes the Polyglot program's book from the fixture games once; "" when
// the program is not installed.
std::string polyglot_made_book() {
  static std::string path;
  // Kept apart from path, because an empty path after a failed attempt must not start the program
  // again.
  static bool tried = false;
  if (tried) return path;
  tried = true;
  if (!exists(polyglot_program)) return path;
  const std::string dir = make_temp_dir();
  const std::string pgn = std::string(VELMORA_SOURCE_DIR) + "/tests/book/games.pgn";
  // Changes into the directory first because the output name small.bin is relative. A minimum of
  // one game keeps moves that were played only once.
  run("cd '" + dir + "' && '" + polyglot_program + "' make-book -pgn '" + pgn + "' -bin small.bin -min-game 1 2>&1");
  if (exists(dir + "/small.bin")) path = dir + "/small.bin";
  return path;
}

void compare_with_reference(const std::string& book, const std::vector<std::vector<std::string>>& lines,
                            int* positions_in_book) {
  // GTEST_SKIP returns from this function only, so the callers ask IsSkipped before they judge the
  // count.
  if (!exists(reference_reader())) GTEST_SKIP() << "reference reader " << reference_reader() << " is absent";
  if (run("python3 -c 'print(1)' 2>/dev/null") != "1\n") GTEST_SKIP() << "python3 is not installed";
  init_engine_for_tests();
  FILE* file = std::fopen(book.c_str(), "rb");
  ASSERT_NE(file, nullptr) << book;
  const int saved_mode = protocol_mode;
  protocol_mode = 2;
  FILE* const saved_stream = book_stream;
  // Set directly, without open_book, so that the probe and collect_book_entries read the same file
  // and the path setting stays untouched.
  book_stream = file;
  std::srand(5);
  *positions_in_book = 0;
  for (const auto& line : lines) {
    std::string name = "start";
    for (const auto& m : line) name += " " + m;
    SCOPED_TRACE(name);
    setup_fen(start_position_fen);
    for (const auto& m : line) ASSERT_TRUE(play(m.c_str())) << m;

    const reference_answer expected = ask_reference(book, line);
    ASSERT_TRUE(expected.ok) << "the reference reader gave no answer";
    EXPECT_EQ(polyglot_key(), expected.key);

    book_entry list[book_candidate_limit];
    const int count = collect_book_entries(file, polyglot_key(), list);
    // Checked before the loop, which must not read past the end of list.
    ASSERT_LE(count, book_candidate_limit);
    book_moves got;
    char text[8];
    for (int i = 0; i < count; ++i) {
      book_move_to_text(text, list[i].move);
      got.push_back({text, list[i].weight});
    }
    EXPECT_EQ(sorted(got), sorted(expected.moves));

    const packed_move m = probe_book();
    if (expected.moves.empty()) {
      EXPECT_EQ(m, no_book_move);
    } else {
      ++*positions_in_book;
      ASSERT_NE(m, no_book_move);
      const std::string answer = move_text(m);
      // Minus one marks a move that is not listed; a listed move of weight 0 would still pass, as
      // only membership is tested.
      int weight = -1;
      for (const auto& e : expected.moves)
        if (e.first == answer) weight = e.second;
      EXPECT_GE(weight, 0) << answer << " is not a book move of the position";
    }
  }
  // Put back before the file is closed, so that the global does not point to a closed stream.
  book_stream = saved_stream;
  std::fclose(file);
  protocol_mode = saved_mode;
  // Lines outside the book have raised the count, which later tests share.
  book_miss_count = 0;
}

TEST(RealBooks, GnuchessBookMatchesTheReferenceReader) {
  if (!exists(gnuchess_book_path)) GTEST_SKIP() << gnuchess_book_path << " is absent (Debian package gnuchess-book)";
  const std::vector<std::vector<std::string>> lines = {
      {},
      {"e2e4"},
      {"e2e4", "e7e5"},
      {"e2e4", "c7c5"},
      {"d2d4", "d7d5", "c2c4"},
      {"d2d4", "g8f6", "c2c4", "e7e6", "g1f3", "b7b6"},
      // White may castle: the records store it as e1h1.
      {"e2e4", "e7e5", "g1f3", "b8c6", "f1b5", "a7a6", "b5a4", "g8f6"},
      {"e2e4", "e7e5", "g1f3", "b8c6", "f1c4", "f8c5"},
      {"e2e4", "e7e5", "g1f3", "b8c6", "f1b5", "g8f6", "e1g1", "f6e4"},
      {"e2e4", "c7c5", "g1f3", "d7d6", "d2d4", "c5d4", "f3d4", "g8f6", "b1c3", "a7a6"},
      {"e2e4", "c7c6", "d2d4", "d7d5", "e4e5"},
      // En-passant keys: with a pawn beside the pushed one, and without.
      {"e2e4", "d7d5", "e4e5", "f7f5"},
      {"e2e4", "e7e6", "d2d4", "d7d5", "e4e5", "c7c5"},
      {"a2a4", "b7b5", "h2h4", "b5b4", "c2c4"},
      // Out of the book.
      {"h2h4", "h7h5", "a2a4", "a7a5", "h1h3"},
  };
  int in_book = 0;
  compare_with_reference(gnuchess_book_path, lines, &in_book);
  // After a skip or a fatal failure the count is incomplete and would only add a misleading second
  // failure.
  if (!HasFatalFailure() && !IsSkipped()) {
    // Ten of the fifteen lines must be in the book; the rest may miss, as the last one is meant
    // to.
    EXPECT_GE(in_book, 10);
  }
}

TEST(RealBooks, PolyglotMadeBookMatchesTheReferenceReader) {
  const std::string book = polyglot_made_book();
  if (book.empty()) GTEST_SKIP() << polyglot_program << " is absent (Debian package polyglot)";
  const std::vector<std::vector<std::string>> lines = {
      {},
      {"e2e4"},
      {"e2e4", "e7e5", "g1f3"},
      // Castling short (e1h1 in the file) and long for both sides.
      {"e2e4", "e7e5", "g1f3", "b8c6", "f1b5", "a7a6", "b5a4", "g8f6"},
      {"d2d4", "d7d5", "b1c3", "b8c6", "c1f4", "c8f5", "d1d2", "d8d7"},
      {"d2d4", "d7d5", "b1c3", "b8c6", "c1f4", "c8f5", "d1d2", "d8d7", "e1c1"},
      // The en-passant capture of the French game.
      {"e2e4", "e7e6", "d2d4", "d7d5", "e4e5", "f7f5"},
      {"d2d4", "d7d5", "c2c4"},
      {"e2e4", "c7c5", "g1f3", "d7d6", "d2d4", "c5d4", "f3d4", "g8f6", "b1c3"},
      {"g2g4"},
  };
  int in_book = 0;
  compare_with_reference(book, lines, &in_book);
  if (!HasFatalFailure() && !IsSkipped()) {
    // Six of the ten lines are enough here, because this book holds only the fixture games.
    EXPECT_GE(in_book, 6);
  }
}

}  // namespace
