// The opening book over pipes in the three dialects: the options and the
// start-up lines that open it, book moves (only moves the book holds, drawn
// by weight), the fall back to the search out of the book, damaged files
// and path lengths, the miss limit, and the closing and reopening of the
// file around an analysis.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "tests/book/book_files.h"
#include "tests/e2e/console_session.h"
#include "tests/e2e/xboard_session.h"
#include "tests/support/engine_process.h"

namespace {

const std::set<std::string> start_moves = {"e2e4", "d2d4"};

std::string book_in(const std::string& dir) {
  const std::string path = dir + "/velmora.bin";
  EXPECT_TRUE(write_book(path, two_position_book()));
  return path;
}

// 1 when the process holds the file open.
bool holds_open(int pid, const std::string& path) {
  const std::string wanted = std::filesystem::canonical(path).string();
  std::error_code ec;
  for (const auto& fd : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/fd", ec)) {
    std::error_code link_ec;
    if (std::filesystem::read_symlink(fd.path(), link_ec).string() == wanted) return true;
  }
  return false;
}

bool has(const std::vector<std::string>& lines, const std::string& text) {
  for (const auto& l : lines)
    if (l == text) return true;
  return false;
}

bool has_thinking_line(const std::vector<std::string>& lines) {
  for (const auto& l : lines)
    if (l.rfind("info depth ", 0) == 0) return true;
  return false;
}

// The move that the candidate table printed by the probe says is drawn: the
// first row whose cumulative share exceeds the random weight, else row 0.
std::string move_by_table(const std::vector<std::string>& lines) {
  double r = -1, cumulative = 0;
  std::vector<std::string> rows;
  std::string chosen;
  for (const auto& l : lines) {
    double value;
    char move[8];
    if (std::sscanf(l.c_str(), "# Random Weight (0-100): %lf%%", &value) == 1) r = value;
    if (l.rfind("# ----", 0) == 0 || l.rfind("# Move", 0) == 0 || l.rfind("# Key", 0) == 0) continue;
    if (r >= 0 && std::sscanf(l.c_str(), "# %7s %lf%%", move, &value) == 2) {
      rows.push_back(move);
      cumulative += value;
      if (chosen.empty() && r < cumulative) chosen = move;
    }
  }
  if (chosen.empty() && !rows.empty()) chosen = rows[0];
  return chosen;
}

// ---- UCI -----------------------------------------------------------------

class UciBook : public ::testing::Test {
 protected:
  std::string dir = make_temp_dir();
  std::unique_ptr<engine_process> engine;

  // Starts the engine in dir, switches the book on and returns the lines of
  // the "isready" after the book options.
  std::vector<std::string> start_with_book(const std::string& file_value = "") {
    engine = std::make_unique<engine_process>(std::vector<std::string>{"hash", "8"}, dir);
    EXPECT_TRUE(uci_start(*engine));
    EXPECT_TRUE(uci_sync(*engine));  // the first preparation, with its own lines
    engine->send("setoption name OwnBook value true");
    if (!file_value.empty()) engine->send("setoption name Book File value " + file_value);
    std::vector<std::string> seen;
    EXPECT_TRUE(uci_sync(*engine, &seen));
    return seen;
  }
  void TearDown() override { engine.reset(); }
};

TEST_F(UciBook, BookPositionsGetBookMovesAndOthersASearch) {
  book_in(dir);
  EXPECT_EQ(start_with_book(), std::vector<std::string>({"info string Opening book loaded!", "readyok"}));
  engine_process& e = *engine;
  std::set<std::string> answers;
  for (int i = 0; i < 12; ++i) {
    e.send("ucinewgame");
    e.send("position startpos");
    std::vector<std::string> seen;
    const std::string best = uci_go(e, "go depth 6", &seen);
    // Nothing but the announcement: no thinking line, no candidate table.
    EXPECT_EQ(seen, std::vector<std::string>({"info string Book move."}));
    ASSERT_EQ(best.rfind("bestmove ", 0), 0u) << best;
    answers.insert(best.substr(9));  // no ponder move after a book move
  }
  for (const auto& a : answers) EXPECT_TRUE(start_moves.count(a)) << a;

  e.send("position startpos moves e2e4");
  std::vector<std::string> seen;
  const std::string reply = uci_go(e, "go wtime 60000 btime 60000", &seen);
  EXPECT_TRUE(reply == "bestmove e7e5" || reply == "bestmove c7c5") << reply;
  EXPECT_TRUE(has(seen, "info string Book move."));

  seen.clear();
  e.send("position startpos moves a2a3");
  const std::string searched = uci_go(e, "go depth 3", &seen);
  EXPECT_FALSE(has(seen, "info string Book move."));
  EXPECT_TRUE(has_thinking_line(seen));
  EXPECT_EQ(searched.rfind("bestmove ", 0), 0u);
}

TEST_F(UciBook, InfiniteAnalysisClosesTheFileAndOpensItAgain) {
  const std::string path = book_in(dir);
  start_with_book();
  engine_process& e = *engine;
  EXPECT_TRUE(holds_open(e.pid(), path));
  e.send("position startpos");
  e.send("go infinite");
  std::vector<std::string> seen;
  ASSERT_TRUE(e.read_until("info depth 2", nullptr, &seen));
  EXPECT_FALSE(has(seen, "info string Book move."));  // an analysis never asks the book
  EXPECT_FALSE(holds_open(e.pid(), path));
  e.send("stop");
  seen.clear();
  ASSERT_TRUE(e.read_until("bestmove", nullptr, &seen));
  ASSERT_GE(seen.size(), 2u);
  EXPECT_EQ(seen[seen.size() - 2], "info string Opening book loaded!");
  EXPECT_TRUE(holds_open(e.pid(), path));
  // The reopened book answers the next game move.
  EXPECT_EQ(uci_go(e, "go depth 5", &seen).size(), 13u);
  EXPECT_TRUE(has(seen, "info string Book move."));
}

TEST_F(UciBook, ADisabledBookIsClosedAndNotAsked) {
  const std::string path = book_in(dir);
  start_with_book();
  engine_process& e = *engine;
  e.send("setoption name OwnBook value false");
  std::vector<std::string> seen;
  ASSERT_TRUE(uci_sync(e, &seen));
  EXPECT_EQ(seen, std::vector<std::string>({"info string Book disabled", "readyok"}));
  EXPECT_FALSE(holds_open(e.pid(), path));
  e.send("position startpos");
  seen.clear();
  uci_go(e, "go depth 3", &seen);
  EXPECT_FALSE(has(seen, "info string Book move."));
  EXPECT_TRUE(has_thinking_line(seen));
}

// A book that is off stays off around an analysis: only a file that was
// open before "go infinite" is opened again after it.
TEST_F(UciBook, InfiniteAnalysisLeavesAnOffBookClosed) {
  const std::string path = book_in(dir);
  engine = std::make_unique<engine_process>(std::vector<std::string>{"hash", "8"}, dir);
  engine_process& e = *engine;
  ASSERT_TRUE(uci_start(e));
  e.send("setoption name Book File value velmora.bin");  // OwnBook stays false
  std::vector<std::string> seen;
  ASSERT_TRUE(uci_sync(e, &seen));
  EXPECT_TRUE(has(seen, "info string Book disabled"));
  e.send("position startpos");
  e.send("go infinite");
  ASSERT_TRUE(e.read_until("info depth 2"));
  e.send("stop");
  seen.clear();
  ASSERT_TRUE(e.read_until("bestmove", nullptr, &seen));
  EXPECT_FALSE(has(seen, "info string Opening book loaded!"));
  EXPECT_FALSE(holds_open(e.pid(), path));
  seen.clear();
  uci_go(e, "go depth 3", &seen);
  EXPECT_FALSE(has(seen, "info string Book move."));
  EXPECT_TRUE(has_thinking_line(seen));
}

// The command line's own book is opened by the first "isready" and used.
TEST_F(UciBook, CommandLineBookIsOpenedAndUsed) {
  const std::string path = book_in(dir);
  for (const auto& args : {std::vector<std::string>{"hash", "8", "own_book", "book_file", path},
                           std::vector<std::string>{"--book-file", path, "--hash", "8", "--own-book"}}) {
    engine = std::make_unique<engine_process>(args, dir);
    engine_process& e = *engine;
    std::vector<std::string> seen;
    ASSERT_TRUE(uci_start(e, &seen));
    EXPECT_TRUE(has(seen, "option name OwnBook type check default true"));
    seen.clear();
    ASSERT_TRUE(uci_sync(e, &seen));
    EXPECT_TRUE(has(seen, "info string Opening book loaded!")) << args[2];
    EXPECT_TRUE(holds_open(e.pid(), path));
    e.send("position startpos");
    seen.clear();
    const std::string best = uci_go(e, "go depth 5", &seen);
    EXPECT_TRUE(has(seen, "info string Book move.")) << args[2];
    EXPECT_TRUE(start_moves.count(best.substr(9))) << best;
    engine.reset();
  }
}

struct file_case {
  const char* name;
  bool present;
  std::string bytes;
  const char* message;  // after "info string "
  int book_move;        // 1 a book move, 0 a search, -1 either
};
void PrintTo(const file_case& c, std::ostream* os) { *os << c.name; }

class UciBookFile : public UciBook, public ::testing::WithParamInterface<file_case> {};

// The start position asked in damaged or unusual files: never a crash, never
// a move the book does not hold, and the search answers where the book
// cannot.
TEST_P(UciBookFile, AnswersALegalMove) {
  const file_case& c = GetParam();
  if (c.present) {
    ASSERT_TRUE(write_file(dir + "/velmora.bin", c.bytes));
  }
  const auto ready = start_with_book();
  EXPECT_EQ(ready, std::vector<std::string>({std::string("info string ") + c.message, "readyok"}));
  engine_process& e = *engine;
  e.send("position startpos");
  std::vector<std::string> seen;
  const std::string best = uci_go(e, "go depth 3", &seen);
  ASSERT_EQ(best.rfind("bestmove ", 0), 0u) << best;
  const bool booked = has(seen, "info string Book move.");
  if (c.book_move >= 0) {
    EXPECT_EQ(booked, c.book_move == 1);
  }
  if (booked) {
    EXPECT_TRUE(start_moves.count(best.substr(9))) << best;
  } else {
    EXPECT_TRUE(has_thinking_line(seen));
  }
  // The engine is still there.
  EXPECT_TRUE(uci_sync(e));
}

std::string reversed_book() {
  auto records = two_position_book();
  std::reverse(records.begin(), records.end());
  return book_bytes(records);
}

INSTANTIATE_TEST_SUITE_P(
    Files, UciBookFile,
    ::testing::Values(file_case{"Missing", false, "", "Opening book missing!", 0},
                      file_case{"Empty", true, "", "Opening book loaded!", 0},
                      file_case{"ShorterThanARecord", true, std::string(9, '\x46'), "Opening book loaded!", 0},
                      // A truncated last record: the whole records are still read.
                      file_case{"SizeNotAMultipleOf16", true, book_bytes(two_position_book()) + std::string(7, '\xff'),
                                "Opening book loaded!", 1},
                      file_case{"OutOfOrder", true, reversed_book(), "Opening book loaded!", -1},
                      // The start position's only record names no move of the position.
                      file_case{"RecordNotAMove", true, book_bytes({{fen_key(book_start_fen), "e2e5", 9}}),
                                "Opening book loaded!", 0},
                      file_case{"RecordForTheOtherSide", true, book_bytes({{fen_key(book_start_fen), "e7e5", 9}}),
                                "Opening book loaded!", 0}),
    [](const auto& info) { return std::string(info.param.name); });

// "Book File" keeps 63 characters: a path of that length is opened, a
// longer one is cut to it.
TEST_F(UciBook, BookPathsUpToSixtyThreeCharacters) {
  const std::string name63 = std::string(59, 'p') + ".bin";  // 63 characters
  ASSERT_EQ(name63.size(), 63u);
  ASSERT_TRUE(write_book(dir + "/" + name63, two_position_book()));
  EXPECT_EQ(start_with_book(name63)[0], "info string Opening book loaded!");
  engine.reset();
  // 70 characters whose first 63 name the book: the cut path opens it.
  EXPECT_EQ(start_with_book(name63 + "1234567")[0], "info string Opening book loaded!");
  engine.reset();
  // 64 characters naming a file that exists: cut to 63, they name nothing.
  const std::string name64 = std::string(60, 'q') + ".bin";
  ASSERT_TRUE(write_book(dir + "/" + name64, two_position_book()));
  EXPECT_EQ(start_with_book(name64)[0], "info string Opening book missing!");
}

// ---- xboard --------------------------------------------------------------

// A session whose directory holds the book before the program starts.
struct xboard_book_session {
  std::string dir = make_temp_dir();
  std::string path;
  std::unique_ptr<engine_process> engine;
  int ping = 0;

  explicit xboard_book_session(const std::vector<book_record>& records, bool own_book = true) {
    path = dir + "/velmora.bin";
    EXPECT_TRUE(write_book(path, records));
    std::vector<std::string> args = {"hash", "8"};
    if (own_book) args.push_back("own_book");
    engine = std::make_unique<engine_process>(args, dir);
    engine->send("xboard");
  }
  void send(const std::string& line) { engine->send(line); }
  std::vector<std::string> sync() {
    const std::string pong = "pong " + std::to_string(++ping);
    engine->send("ping " + std::to_string(ping));
    std::vector<std::string> seen;
    std::string line;
    while (engine->read_line(line))
      if (line == pong) return seen;
      else seen.push_back(line);
    ADD_FAILURE() << "no " << pong;
    return seen;
  }
  // Sends "go" and returns the lines up to and with the "move" line.
  std::vector<std::string> go() {
    engine->send("go");
    std::vector<std::string> seen;
    std::string found;
    EXPECT_TRUE(engine->read_until("move ", &found, &seen));
    return seen;
  }
};

TEST(XboardBook, StartUpOpensTheBookAndMovesAreDrawnByTheTable) {
  xboard_book_session x(two_position_book());
  const auto startup = x.sync();
  ASSERT_GT(startup.size(), 8u);
  EXPECT_EQ(startup[8], "# Opening book loaded!");
  x.send("post");
  x.send("sd 3");
  for (int game = 0; game < 6; ++game) {
    x.send("new");
    const auto seen = x.go();
    ASSERT_GE(seen.size(), 3u);
    EXPECT_TRUE(has(seen, "# Key: 463b96181691fc9c"));
    EXPECT_TRUE(has(seen, "0 0 0 0 (Book move)"));
    EXPECT_FALSE(has_prefix(seen, "1 "));  // no thinking line
    const std::string move = engine_move_in(seen);
    EXPECT_TRUE(start_moves.count(move)) << move;
    EXPECT_EQ(move, move_by_table(seen));
  }
  // The reply to 1.e4 from the book, then a search once out of it.
  x.send("new");
  x.send("usermove e2e4");
  auto seen = x.go();
  const std::string reply = engine_move_in(seen);
  EXPECT_TRUE(reply == "e7e5" || reply == "c7c5") << reply;
  x.send("force");
  x.send("usermove g1f3");
  seen = x.go();
  EXPECT_FALSE(has(seen, "0 0 0 0 (Book move)"));
  EXPECT_TRUE(has_prefix(seen, "3 "));
}

// After three probes that found nothing, the book is not asked again until
// a new game, even in a position it holds; "undo" sets nothing up.
TEST(XboardBook, ThreeMissesStopTheBookUntilANewGame) {
  xboard_book_session x(two_position_book());
  x.sync();
  x.send("sd 2");
  x.send("new");
  x.send("force");
  x.send("usermove g1f3");
  for (int miss = 0; miss < 3; ++miss) {
    const auto seen = x.go();
    EXPECT_FALSE(has_prefix(seen, "# Key: ")) << miss;
    EXPECT_FALSE(has(seen, "0 0 0 0 (Book move)")) << miss;
    x.send("force");
    x.send("undo");  // back to the position after 1.Nf3
  }
  x.send("undo");  // the start position, which the book holds
  auto seen = x.go();
  EXPECT_FALSE(has_prefix(seen, "# Key: "));
  EXPECT_FALSE(has(seen, "0 0 0 0 (Book move)"));
  x.send("new");
  seen = x.go();
  EXPECT_TRUE(has(seen, "0 0 0 0 (Book move)"));
}

TEST(XboardBook, OptionsOpenTheBook) {
  xboard_book_session x(two_position_book(), false);
  const auto startup = x.sync();
  ASSERT_GT(startup.size(), 8u);
  EXPECT_EQ(startup[8], "# No Opening Book.");
  EXPECT_FALSE(holds_open(x.engine->pid(), x.path));
  x.send("sd 3");
  x.send("new");
  EXPECT_FALSE(has(x.go(), "0 0 0 0 (Book move)"));
  x.send("option OwnBook=1");
  EXPECT_EQ(x.sync(), std::vector<std::string>({"# Opening book loaded!"}));
  x.send("new");
  EXPECT_TRUE(has(x.go(), "0 0 0 0 (Book move)"));
  x.send("option Book_File=none.bin");
  EXPECT_EQ(x.sync(), std::vector<std::string>({"# Opening book missing!"}));
  EXPECT_FALSE(holds_open(x.engine->pid(), x.path));
  x.send("new");
  EXPECT_FALSE(has(x.go(), "0 0 0 0 (Book move)"));
  x.send("option Book_File=velmora.bin");
  EXPECT_EQ(x.sync(), std::vector<std::string>({"# Opening book loaded!"}));
  EXPECT_TRUE(holds_open(x.engine->pid(), x.path));
  x.send("new");
  EXPECT_TRUE(has(x.go(), "0 0 0 0 (Book move)"));
}

// "OwnBook=0" turns the book off at once, and a "Book_File" while it is
// off only names the file that the next "OwnBook=1" opens.
TEST(XboardBook, OwnBookZeroTurnsTheBookOff) {
  xboard_book_session x(two_position_book());
  const std::string other = x.dir + "/other.bin";
  ASSERT_TRUE(write_book(other, two_position_book()));
  x.sync();
  EXPECT_TRUE(holds_open(x.engine->pid(), x.path));
  x.send("sd 3");
  x.send("option OwnBook=0");
  EXPECT_TRUE(x.sync().empty());
  EXPECT_FALSE(holds_open(x.engine->pid(), x.path));
  x.send("new");
  EXPECT_FALSE(has(x.go(), "0 0 0 0 (Book move)"));
  x.send("option Book_File=other.bin");
  EXPECT_TRUE(x.sync().empty());
  EXPECT_FALSE(holds_open(x.engine->pid(), other));
  x.send("new");
  EXPECT_FALSE(has(x.go(), "0 0 0 0 (Book move)"));
  x.send("option OwnBook=1");
  EXPECT_EQ(x.sync(), std::vector<std::string>({"# Opening book loaded!"}));
  EXPECT_TRUE(holds_open(x.engine->pid(), other));
  x.send("new");
  EXPECT_TRUE(has(x.go(), "0 0 0 0 (Book move)"));
}

// A book path may hold blanks (up to the 63 characters a path keeps).
TEST(XboardBook, BookFileWithBlanks) {
  xboard_book_session x(two_position_book());
  const std::string spaced = x.dir + "/my opening book.bin";
  ASSERT_TRUE(write_book(spaced, two_position_book()));
  x.sync();
  x.send("option Book_File=my opening book.bin");
  EXPECT_EQ(x.sync(), std::vector<std::string>({"# Opening book loaded!"}));
  EXPECT_TRUE(holds_open(x.engine->pid(), spaced));
  x.send("option Book_File=" + spaced + "  ");  // the same file by its full path, blanks after it
  EXPECT_EQ(x.sync(), std::vector<std::string>({"# Opening book loaded!"}));
  EXPECT_TRUE(holds_open(x.engine->pid(), spaced));
  x.send("sd 3");
  x.send("new");
  EXPECT_TRUE(has(x.go(), "0 0 0 0 (Book move)"));
}

// A book that is off after an analysis stays closed: one that was off
// before it, and one that "OwnBook=0" switched off during it.
TEST(XboardBook, AnalysisLeavesAnOffBookClosed) {
  struct off_case {
    bool on_before;
    const char* during;  // sent while the analysis runs, or nullptr
  } const cases[] = {{false, nullptr}, {true, "option OwnBook=0"}};
  for (const off_case& c : cases) {
    SCOPED_TRACE(c.during ? c.during : "off before");
    xboard_book_session x(two_position_book(), c.on_before);
    x.sync();
    x.send("new");
    x.send("post");
    x.send("analyze");
    std::string found;
    ASSERT_TRUE(x.engine->read_until("2 ", &found));
    if (c.during) x.send(c.during);
    x.send("exit");
    const auto after = x.sync();
    EXPECT_FALSE(has(after, "# Opening book loaded!"));
    EXPECT_FALSE(holds_open(x.engine->pid(), x.path));
    x.send("sd 3");
    x.send("new");
    EXPECT_FALSE(has(x.go(), "0 0 0 0 (Book move)"));
  }
}

TEST(XboardBook, AnalysisClosesTheFileAndOpensItAgain) {
  xboard_book_session x(two_position_book());
  x.sync();
  EXPECT_TRUE(holds_open(x.engine->pid(), x.path));
  x.send("new");
  x.send("post");
  x.send("analyze");
  std::vector<std::string> seen;
  std::string found;
  ASSERT_TRUE(x.engine->read_until("2 ", &found, &seen));  // the analysis searches, the book is not asked
  EXPECT_FALSE(has_prefix(seen, "# Key: "));
  EXPECT_FALSE(holds_open(x.engine->pid(), x.path));
  x.send("exit");
  const auto after = x.sync();
  EXPECT_TRUE(has(after, "# Opening book loaded!"));
  EXPECT_TRUE(holds_open(x.engine->pid(), x.path));
}

TEST(XboardBook, MoreThanOneHundredRecordsAreReported) {
  std::vector<book_record> records;
  for (int i = 0; i < 101; ++i) records.push_back({fen_key(book_start_fen), "e2e4", 1});
  xboard_book_session x(records);
  x.sync();
  x.send("sd 2");
  x.send("new");
  const auto seen = x.go();
  EXPECT_TRUE(has(seen, "# Too many moves in this position (max=100)"));
  EXPECT_FALSE(has(seen, "0 0 0 0 (Book move)"));
  EXPECT_FALSE(engine_move_in(seen).empty());
}

// ---- special files --------------------------------------------------------

// What is no regular file is no book: a FIFO (whose opening would wait for
// a writer) and a directory are missing books, in every dialect and
// whichever way the path is given, and the engine answers at once.
struct special_case {
  const char* name;
  const char* kind;  // "fifo" or "directory"
};
void PrintTo(const special_case& c, std::ostream* os) { *os << c.name; }

class SpecialBookFile : public ::testing::TestWithParam<special_case> {
 protected:
  std::string dir = make_temp_dir();
  std::string path = dir + "/special.bin";
  void SetUp() override {
    if (!std::strcmp(GetParam().kind, "fifo")) {
      if (windows_program()) GTEST_SKIP() << "a Windows program has no FIFOs";
      ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
    } else {
      ASSERT_TRUE(std::filesystem::create_directory(path));
    }
  }
};

// A hung engine fails these within this many seconds rather than the
// harness's two minutes.
constexpr int special_safety_seconds = 20;

TEST_P(SpecialBookFile, IsMissingInEveryDialect) {
  {
    engine_process e({"hash", "8"}, dir);
    ASSERT_TRUE(uci_start(e));
    e.send("setoption name OwnBook value true");
    e.send("setoption name Book File value " + path);
    e.send("isready");
    std::vector<std::string> seen;
    ASSERT_TRUE(e.read_until("readyok", nullptr, &seen, special_safety_seconds)) << "uci option";
    EXPECT_TRUE(has(seen, "info string Opening book missing!")) << "uci option";
  }
  {
    engine_process e({"hash", "8", "own_book", "book_file", path}, dir);
    ASSERT_TRUE(uci_start(e));
    e.send("isready");
    std::vector<std::string> seen;
    ASSERT_TRUE(e.read_until("readyok", nullptr, &seen, special_safety_seconds)) << "uci command line";
    EXPECT_TRUE(has(seen, "info string Opening book missing!")) << "uci command line";
  }
  {
    xboard_session x({"hash", "8", "own_book", "book_file", path});
    ASSERT_TRUE(x.ok()) << "xboard command line";
    EXPECT_TRUE(has(x.startup, "# Opening book missing!")) << "xboard command line";
    x.send("option Book_File=velmora.bin");
    x.sync(special_safety_seconds);
    x.send("option Book_File=" + path);
    const auto seen = x.sync(special_safety_seconds);
    ASSERT_TRUE(x.ok()) << "xboard option";
    EXPECT_EQ(seen, std::vector<std::string>({"# Opening book missing!"})) << "xboard option";
  }
  {
    engine_process e({"hash", "8", "own_book", "book_file", path}, dir);
    e.write("console\nquit\n");
    e.close_input();
    const console_transcript t = split_console_output(e.read_all(special_safety_seconds));
    EXPECT_TRUE(e.output_ended()) << "console";
    EXPECT_TRUE(has(t.startup, "Opening book missing!")) << "console";
  }
}

INSTANTIATE_TEST_SUITE_P(Files, SpecialBookFile,
                         ::testing::Values(special_case{"Fifo", "fifo"}, special_case{"Directory", "directory"}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- console -------------------------------------------------------------

TEST(ConsoleBook, StartUpLinesAndABookMove) {
  const std::string dir = make_temp_dir();
  book_in(dir);
  engine_process engine({"hash", "8", "own_book"}, dir);
  engine.write("console\nsd 3\non\ng8f6\nquit\n");
  engine.close_input();
  const console_transcript t = split_console_output(engine.read_all(120));
  ASSERT_GT(t.startup.size(), 9u);
  EXPECT_EQ(t.startup[7], "Velmora use Opening Book.");
  EXPECT_EQ(t.startup[8], "Opening Book path: velmora.bin");
  EXPECT_EQ(t.startup[9], "Opening book loaded!");
  ASSERT_GE(t.replies.size(), 4u);
  // "on": the engine plays white from the book.
  const auto& first = t.replies[1];
  EXPECT_TRUE(reply_has(first, "# Key: 463b96181691fc9c"));
  EXPECT_TRUE(reply_has(first, "Book move."));
  EXPECT_EQ(deepest_thinking_row(first), -1);
  const std::string move = computer_move(first);
  EXPECT_TRUE(start_moves.count(move)) << move;
  EXPECT_EQ(move, move_by_table(first));
  // Out of the book after 1...Nf6: a search.
  const auto& second = t.replies[2];
  EXPECT_FALSE(reply_has(second, "Book move."));
  EXPECT_EQ(deepest_thinking_row(second), 3);
  EXPECT_FALSE(computer_move(second).empty());
}

}  // namespace
