// Input the UCI dialect must survive and the log it keeps: over-long lines
// and values, a full input ring, and the log file's entries with their
// direction marks.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "tests/support/engine_process.h"
#include "tests/support/engine_setup.h"

namespace {

class UciInput : public ::testing::Test {
 protected:
  std::string dir = make_temp_dir();
  std::unique_ptr<engine_process> engine;

  engine_process& start(const std::vector<std::string>& args = {"hash", "8"}) {
    engine = std::make_unique<engine_process>(args, dir);
    EXPECT_TRUE(uci_start(*engine));
    return *engine;
  }
  void TearDown() override {
    engine.reset();
    std::filesystem::remove_all(dir);
  }
};

// A line longer than the reader's buffer comes in pieces, each taken as a
// line of its own; the piece after a full buffer is an ordinary command.
TEST_F(UciInput, OverlongLinesAreReadInPieces) {
  engine_process& e = start();
  e.write(std::string(8191, 'x') + "isready\n");
  std::vector<std::string> seen;
  ASSERT_TRUE(e.read_until("readyok", nullptr, &seen));
  e.send(std::string(30000, 'y'));
  e.send("setoption name " + std::string(20000, 'n') + " value 1");
  ASSERT_TRUE(uci_sync(e));
  EXPECT_TRUE(e.running());
}

struct long_line_case {
  const char* name;
  std::string setup;     // sent first (a mated position: nothing is played on it)
  std::string position;  // the over-long command
  std::string answer;    // the "bestmove" line of "go depth 2"
};
void PrintTo(const long_line_case& c, std::ostream* os) { *os << c.name; }

class LongPosition : public UciInput, public ::testing::WithParamInterface<long_line_case> {};

TEST_P(LongPosition, IsCutAndTheEngineGoesOn) {
  const long_line_case& c = GetParam();
  engine_process& e = start();
  e.send(c.setup);
  e.send(c.position);
  EXPECT_EQ(uci_go(e, "go depth 2"), c.answer);
  ASSERT_TRUE(uci_sync(e));
}

std::string repeated(const std::string& word, int count) {
  std::string out;
  for (int i = 0; i < count; ++i) out += word;
  return out;
}

const std::string white_mated = "position startpos moves f2f3 e7e5 g2g4 d8h4";
const std::string before_mate_fen = "rnbqkbnr/pppp1ppp/8/4p3/6P1/5P2/PPPPP2P/RNBQKBNR b KQkq - 0 2";

INSTANTIATE_TEST_SUITE_P(
    Uci, LongPosition,
    ::testing::Values(
        // The cut falls inside the list of moves; the pieces after it are
        // unknown commands.
        long_line_case{"MoveList", white_mated, "position startpos moves f2f3 e7e5 g2g4 " + repeated("a1a1 ", 3000),
                       "bestmove d8h4"},
        // FEN fields beyond the FEN buffer are dropped: the six real fields
        // come first and still set the position.
        long_line_case{"ManyFenFields", white_mated,
                       "position fen " + before_mate_fen + " " + repeated("field ", 1000) + "moves", "bestmove d8h4"},
        // One field longer than the whole buffer: no text, no position.
        long_line_case{"HugeFenField", white_mated, "position fen " + std::string(5000, 'p'), "bestmove 0000"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(UciInput, LongOptionValuesAreCut) {
  engine_process& e = start();
  e.send("setoption name OwnBook value true");
  e.send("setoption name Book File value " + std::string(5000, 'b'));
  e.send("setoption name EGBB Path value " + std::string(5000, 'e'));
  e.send("setoption name Random Easy Level value " + std::string(5000, 'r'));
  std::vector<std::string> seen;
  ASSERT_TRUE(uci_sync(e, &seen));
  EXPECT_NE(std::find(seen.begin(), seen.end(), "info string Opening book missing!"), seen.end());
}

// With 63 lines waiting in the ring the next ones are lost; a lost "stop"
// still stops the search, and the lines that were queued are handled after.
TEST_F(UciInput, FullRingDropsLinesButNotTheStop) {
  engine_process& e = start();
  ASSERT_TRUE(uci_sync(e));
  e.send("go infinite");
  ASSERT_TRUE(e.read_until("info depth 2"));
  e.write(repeated("setoption name Skill Level value 50\n", 100) + "stop\n");
  ASSERT_TRUE(e.read_until("bestmove"));
  // The loop works through the 63 queued lines now; a line sent before the
  // ring has room again is lost like the others, so ask until one is heard.
  bool ready = false;
  for (int tries = 0; tries < 120 && !ready; ++tries) {
    e.send("isready");
    for (std::string line; !ready && e.read_line(line, 1);) ready = line == "readyok";
  }
  ASSERT_TRUE(ready);
  e.send("position startpos moves f2f3 e7e5 g2g4");
  EXPECT_EQ(uci_go(e, "go depth 2"), "bestmove d8h4");
}

// The log: input lines taken by the loop after "<-- ", output of the output
// routine after "--> "; thinking lines, "bestmove", the network line and the
// reader's own "readyok" are not logged. Every text goes through a fixed
// format, so '%' in input or in a setting is written as it is.
TEST_F(UciInput, LogHoldsInputAndRoutedOutputWithMarks) {
  engine_process& e = start({"log", "hash", "8", "book_file", "b%s%n.bin"});
  ASSERT_TRUE(uci_sync(e));
  e.send("position startpos moves e2e4 %s%n%d%%");
  ASSERT_NE(uci_go(e, "go depth 2"), "");
  e.send("go infinite");
  ASSERT_TRUE(e.read_until("info depth 2"));
  ASSERT_TRUE(uci_sync(e));  // answered by the reader
  e.send("stop");
  ASSERT_TRUE(e.read_until("bestmove"));
  e.send("setoption name Book File value 50%n   ");
  ASSERT_TRUE(uci_sync(e));
  e.send("quit");
  EXPECT_EQ(e.wait_exit(), 0);

  const std::vector<std::string> log = text_file_lines(dir + "/velmora.log");
  ASSERT_GE(log.size(), 22u);
  EXPECT_EQ(log[0], "<-- uci");
  EXPECT_EQ(log[1], "--> id name Velmora");
  EXPECT_EQ(log[8], "--> option name Book File type string default b%s%n.bin");
  EXPECT_EQ(log[21], "--> uciok");
  const std::vector<std::string> rest(log.begin() + 22, log.end());
  // The book is off: the end of the infinite search opens nothing.
  const std::vector<std::string> expected = {
      "<-- isready",    "--> info string Hash resized: TT=8MB ET=2MB PT=1MB",
      "--> readyok",    "<-- position startpos moves e2e4 %s%n%d%%",
      "<-- go depth 2", "<-- go infinite",
      "<-- stop",       "<-- setoption name Book File value 50%n",
      "<-- isready",    "--> info string Book disabled",
      "--> readyok",
  };
  EXPECT_EQ(rest, expected);
}

}  // namespace
