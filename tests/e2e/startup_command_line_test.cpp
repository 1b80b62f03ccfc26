// Program start over pipes: the command-line words, the first input word
// that chooses the dialect, the exits before a dialect runs, and the log
// file's first entries.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <ostream>
#include <string>
#include <vector>

#include "tests/support/engine_process.h"

namespace {

// Google Test builds a new fixture object for every test and every parameter value, so each run
// has its own directory and a log file left by one case can't be seen by another.
class Startup : public ::testing::Test {
 protected:
  std::string dir = make_temp_dir();
  std::unique_ptr<engine_process> engine;

  // The reference stays valid until the next call of start or until TearDown, since both destroy
  // the object behind it.
  engine_process& start(const std::vector<std::string>& args) {
    engine = std::make_unique<engine_process>(args, dir);
    return *engine;
  }
  void TearDown() override {
    // The process object goes before its directory: after a failed ASSERT the engine can still be
    // running here, with its log open in that directory. A null pointer, as in a skipped test, is
    // fine.
    engine.reset();
    std::filesystem::remove_all(dir);
  }
};

struct command_line_case {
  const char* name;
  std::vector<std::string> args;
  std::vector<std::string> lines;  // expected among the output up to "uciok"
};
// Google Test finds this by argument-dependent lookup, so it has to stay in the namespace of the
// type; without it a failure would show the case as raw bytes.
void PrintTo(const command_line_case& c, std::ostream* os) { *os << c.name; }

class CommandLine : public Startup, public ::testing::WithParamInterface<command_line_case> {};

TEST_P(CommandLine, WordsChangeTheAnnouncedSettings) {
  const command_line_case& c = GetParam();
  engine_process& e = start(c.args);
  std::vector<std::string> seen;
  ASSERT_TRUE(uci_start(e, &seen));
  // Whole lines are compared, but their order is not checked; EvalLinesComeFirstInArgumentOrder
  // does that for the eval lines.
  for (const auto& line : c.lines) EXPECT_NE(std::find(seen.begin(), seen.end(), line), seen.end()) << line;
}

// The line with the default left alone. Cases whose words must have no effect expect it, so a
// changed default has to be changed here too.
const std::string hash_256 = "option name Hash type spin default 256 min 8 max 1024";
// Longer than the 63 characters that the Paths case expects to be kept, so the announced value
// shows the cut.
const std::string long_path(100, 'p');

// The last word for a setting wins: 64 and then 32 announces 32, and two "off" words followed by
// "--nnue" announce true. A value that is no number reads as 0 and is announced so, although it
// lies below the printed minimum of 8.
INSTANTIATE_TEST_SUITE_P(
    Uci, CommandLine,
    ::testing::Values(
        command_line_case{"NoWords", {}, {hash_256, "option name Use NNUE type check default true"}},
        // A word that takes a value does nothing as the last word.
        command_line_case{"HashLast", {"hash"}, {hash_256}},
        command_line_case{
            "LastWins", {"hash", "64", "--hash", "32"}, {"option name Hash type spin default 32 min 8 max 1024"}},
        // Stored as given; the tables clamp it later.
        command_line_case{
            "HashNotClamped", {"--hash", "2000"}, {"option name Hash type spin default 2000 min 8 max 1024"}},
        command_line_case{"HashNoNumber", {"hash", "lots"}, {"option name Hash type spin default 0 min 8 max 1024"}},
        // Words are compared exactly and whole.
        command_line_case{"NoSuchWords", {"HASH", "64", "-hash", "64", "hash64", "--Hash", "64", "log2"}, {hash_256}},
        command_line_case{"Paths",
                          {"book_file", long_path, "--egbb-path", "/bb/"},
                          {"option name Book File type string default " + long_path.substr(0, 63),
                           "option name EGBB Path type string default /bb/"}},
        command_line_case{
            "Overhead", {"move_overhead", "250"}, {"option name Move Overhead type spin default 250 min 0 max 5000"}},
        command_line_case{"OwnBook", {"--own-book"}, {"option name OwnBook type check default true"}},
        // The eval words print their line at once, in argument order.
        command_line_case{"NnThenHce",
                          {"use_nn", "--hce"},
                          {"VELMORA NN eval will be used", "VELMORA HCE eval will be used",
                           "option name Use NNUE type check default false"}},
        command_line_case{"HceThenNn",
                          {"no_nn", "--no-nnue", "--nnue"},
                          {"VELMORA HCE eval will be used", "option name Use NNUE type check default true"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Startup, EvalLinesComeFirstInArgumentOrder) {
  engine_process& e = start({"--nnue", "no_nn", "use_nn"});
  std::vector<std::string> seen;
  ASSERT_TRUE(uci_start(e, &seen));
  // Stops the test before the indexing below could run past the end of a short output.
  ASSERT_GE(seen.size(), 4u);
  EXPECT_EQ(seen[0], "VELMORA NN eval will be used");
  EXPECT_EQ(seen[1], "VELMORA HCE eval will be used");
  EXPECT_EQ(seen[2], "VELMORA NN eval will be used");
  // The answer to "uci" starts only after all three eval lines, one for each word, even though the
  // first and third words ask for the same thing.
  EXPECT_EQ(seen[3], "id name Velmora");
}

struct size_case {
  const char* name;
  std::vector<std::string> args;
  const char* resized;
  bool large;
};
void PrintTo(const size_case& c, std::ostream* os) { *os << c.name; }

class CommandLineHash : public Startup, public ::testing::WithParamInterface<size_case> {};

// The resize line is looked for in the output of the sync, not in that of uci_start: the announced
// setting keeps the raw number, and the clamped size shows up only here.
TEST_P(CommandLineHash, IsClampedWhenTheTablesAreSized) {
  const size_case& c = GetParam();
#ifdef VELMORA_SANITIZED
  // Skipping returns before start is called, so no process is launched. The large case would need
  // 1024 + 128 + 32 MB.
  if (c.large) GTEST_SKIP() << "a gigabyte of hash tables is too much under a sanitizer";
#endif
  engine_process& e = start(c.args);
  ASSERT_TRUE(uci_start(e));
  std::vector<std::string> seen;
  ASSERT_TRUE(uci_sync(e, &seen));
  EXPECT_NE(std::find(seen.begin(), seen.end(), c.resized), seen.end()) << c.resized;
}

// "abc" reads as 0 and is raised to 8 MB; 2000 is lowered to 1024 MB.
INSTANTIATE_TEST_SUITE_P(
    Uci, CommandLineHash,
    ::testing::Values(
        size_case{"NoNumber", {"hash", "abc"}, "info string Hash resized: TT=8MB ET=2MB PT=1MB", false},
        size_case{"TooLarge", {"--hash", "2000"}, "info string Hash resized: TT=1024MB ET=128MB PT=32MB", true}),
    [](const auto& info) { return std::string(info.param.name); });

struct dialect_case {
  const char* name;
  std::string input;                // sent, then the input is closed
  std::vector<std::string> output;  // the first lines of the output, exactly
  // When false, only the beginning is compared, so an empty output list would then check nothing.
  bool whole_output;                // output holds nothing more
};
void PrintTo(const dialect_case& c, std::ostream* os) { *os << c.name; }

class DialectChoice : public Startup, public ::testing::WithParamInterface<dialect_case> {};

TEST_P(DialectChoice, FirstWordChooses) {
  const dialect_case& c = GetParam();
  engine_process& e = start({"hash", "8"});
  e.write(c.input);
  // Most inputs hold no "quit", so the end of input is what lets the engine finish.
  e.close_input();
  // The output is drained before the wait, because a process blocked on a full pipe would never
  // exit.
  std::vector<std::string> lines = e.read_all();
  EXPECT_EQ(e.wait_exit(), 0);
  if (c.whole_output) {
    EXPECT_EQ(lines, c.output);
  } else {
    // Keeps the iterator range below inside the vector when the engine printed too little.
    ASSERT_GE(lines.size(), c.output.size());
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + c.output.size()), c.output);
  }
}

// "UCI", "ucinewgame" and "quitx" choose nothing, as the word must match whole and in lower case.
// In the quit cases the "uci" that follows gets no answer, which the exact comparison proves.
INSTANTIATE_TEST_SUITE_P(
    Startup, DialectChoice,
    ::testing::Values(
        dialect_case{"EndOfInputAtOnce", "", {}, true},
        dialect_case{"EndOfInputAfterOtherWords", "hello\n\n   \nUCI\nucinewgame\nquitx\n", {}, true},
        dialect_case{"QuitPrintsBye", "quit\nuci\n", {"Bye!"}, true},
        dialect_case{"QuitAfterIgnoredLines", "Quit\nxboard2\n  quit now\nuci\n", {"Bye!"}, true},
        // Blanks before the word and words after it do not matter.
        dialect_case{"UciWithBlanksAndWords", "Uci\nuciok\n \t uci  at last\n", {"id name Velmora"}, false},
        // A first line of more than 63 characters goes on as the next line.
        dialect_case{"LongFirstLine", std::string(63, 'x') + "uci\n", {"id name Velmora"}, false},
        dialect_case{"Xboard", "xboard\n", {"", "feature done=0"}, false},
        dialect_case{"Console", "console\n", {"Velmora 8.0 Winboard/Uci Chess Engine (Based in Ostrel)."}, false}),
    [](const auto& info) { return std::string(info.param.name); });

struct log_case {
  const char* name;
  std::vector<std::string> args;
  std::string input;
  std::string log;  // the whole log file
};
void PrintTo(const log_case& c, std::ostream* os) { *os << c.name; }

class StartupLog : public Startup, public ::testing::WithParamInterface<log_case> {};

TEST_P(StartupLog, LogsTheFirstWordOfEveryLineRead) {
  const log_case& c = GetParam();
  engine_process& e = start(c.args);
  e.write(c.input);
  e.close_input();
  e.read_all();
  // Once the process has ended, the log is complete and can be compared as a whole.
  EXPECT_EQ(e.wait_exit(), 0);
  // Checked on its own because CreatedAtOnce expects an empty text, which must mean an empty file
  // and not a missing one.
  ASSERT_TRUE(std::filesystem::exists(dir + "/velmora.log"));
  EXPECT_EQ(text_file(dir + "/velmora.log"), c.log);
}

// An empty line still gives an entry, the mark with its trailing blank. "%s%n" must come out
// unchanged, which shows that input is not used as a format. The "uci" after "quit" has no entry
// because reading ends at "quit".
INSTANTIATE_TEST_SUITE_P(
    Startup, StartupLog,
    ::testing::Values(log_case{"CreatedAtOnce", {"log"}, "", ""},
                      log_case{"FirstWordOnly", {"--log"}, "  hello there\n", "<-- hello\n"},
                      log_case{"EmptyLineLogsEmptyWord", {"log"}, "\n%s%n\n", "<-- \n<-- %s%n\n"},
                      // "Bye!" and the eval line are plain output, never logged.
                      log_case{"QuitNotFollowedByBye", {"log", "no_nn"}, "hi\nquit\nuci\n", "<-- hi\n<-- quit\n"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Startup, NoLogFileWithoutTheWord) {
  engine_process& e = start({});
  e.write("quit\n");
  e.close_input();
  e.read_all();
  EXPECT_EQ(e.wait_exit(), 0);
  // Looked at after the exit, so the file can't appear later.
  EXPECT_FALSE(std::filesystem::exists(dir + "/velmora.log"));
}

}  // namespace
