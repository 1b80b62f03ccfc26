// The UCI session over pipes: the "uci" answer, "isready" and the deferred
// settings, the queued and the immediate "isready", "quit" and the end of
// input.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "tests/support/engine_process.h"

namespace {

class UciSession : public ::testing::Test {
 protected:
  std::string dir = make_temp_dir();
  std::unique_ptr<engine_process> engine;

  // Small tables unless a test needs the default size.
  engine_process& start(const std::vector<std::string>& args = {"hash", "8"}) {
    engine = std::make_unique<engine_process>(args, dir);
    return *engine;
  }
  void TearDown() override {
    engine.reset();
    std::filesystem::remove_all(dir);
  }
};

const char* const default_uci_answer[] = {
    "id name Velmora",
    "id author Corvin Mayle & Tobin Hask",
    "option name Hash type spin default 256 min 8 max 1024",
    "option name Use NNUE type check default true",
    "option name Ponder type check default true",
    "option name MultiPV type spin default 1 min 1 max 64",
    "option name OwnBook type check default false",
    "option name Book File type string default velmora.bin",
    "option name EGBB Path type string default ./egbb/",
    "option name EGBB Cache Size type spin default 32 min 4 max 1024",
    "option name EGBB Load Mode type combo default LOAD_4MEN var LOAD_NONE var LOAD_4MEN var SMART_LOAD var "
    "LOAD_5MEN",
    "option name Move Overhead type spin default 15 min 0 max 5000",
    "option name UCI_LimitStrength type check default false",
    "option name UCI_Elo type spin default 2900 min 750 max 3200",
    "option name Elo Type type combo default FIDE var CCRL var FIDE",
    "option name Strength Mode type combo default Skill Level var Skill Level var Random Easy Level",
    "option name Skill Level type spin default 100 min 0 max 100",
    "option name Random Easy Level type combo default Newcomer_750_999 var Random_Move var Newcomer_750_999 var "
    "Beginner_1000_1199 var Weak_Player_Club_1200_1399 var Average_Player_Club_1400_1699 var "
    "Strong_Player_Club_1700_1999 var Expert_2000_2199 var Candidate_Master_2200_2299 var FIDE_Master_2300_2399 "
    "var International_Master_2400_2499 var Grand_Master_2500_2699 var Super_Grand_Master_2700_2799 var "
    "Board_Legend_2882",
    "option name GUI Ucinewgame Command type check default true",
    "option name Clear Hash type button",
    "uciok",
};

TEST_F(UciSession, UciAnswerListsIdentityAndEighteenOptionsInOrder) {
  engine_process& e = start({});
  std::vector<std::string> seen;
  ASSERT_TRUE(uci_start(e, &seen));
  const std::vector<std::string> expected(std::begin(default_uci_answer), std::end(default_uci_answer));
  EXPECT_EQ(seen, expected);
  EXPECT_EQ(std::count_if(seen.begin(), seen.end(), [](const std::string& l) { return l.rfind("option ", 0) == 0; }),
            18);
}

// The option lines show the settings as the command line left them.
TEST_F(UciSession, OptionLinesShowCommandLineValues) {
  engine_process& e = start(
      {"hash", "64", "--book-file", "my%s%n.bin", "egbb_path", "/bb/", "--move-overhead", "40", "own_book", "no_nn"});
  std::vector<std::string> seen;
  ASSERT_TRUE(uci_start(e, &seen));
  const std::vector<std::string> wanted = {
      "option name Hash type spin default 64 min 8 max 1024",
      "option name Use NNUE type check default false",
      "option name OwnBook type check default true",
      "option name Book File type string default my%s%n.bin",
      "option name EGBB Path type string default /bb/",
      "option name Move Overhead type spin default 40 min 0 max 5000",
  };
  for (const auto& line : wanted) EXPECT_NE(std::find(seen.begin(), seen.end(), line), seen.end()) << line;
  // The eval line of the command line comes first, before the "uci" answer.
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(seen[0], "VELMORA HCE eval will be used");
}

TEST_F(UciSession, FirstIsreadyPreparesTablesThenLaterOnesOnlyAnswer) {
  engine_process& e = start({});
  ASSERT_TRUE(uci_start(e));
  std::vector<std::string> seen;
  ASSERT_TRUE(uci_sync(e, &seen));
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[0].rfind("info debug NN memory load: ", 0), 0u) << seen[0];
  EXPECT_EQ(seen[1], "info string Hash resized: TT=256MB ET=32MB PT=8MB");
  EXPECT_EQ(seen[2], "readyok");
  seen.clear();
  ASSERT_TRUE(uci_sync(e, &seen));
  EXPECT_EQ(seen, std::vector<std::string>{"readyok"});
}

// A FIFO or a directory named "velmora.nn" is no network file: the first
// "isready" takes the compiled-in network at once instead of waiting for a
// writer or reading nothing.
TEST_F(UciSession, NetworkFileThatIsNoRegularFileIsPassedOver) {
  const std::string path = dir + "/velmora.nn";
  for (const bool fifo : {true, false}) {
    if (fifo && windows_program()) continue;  // no FIFOs there
    ASSERT_TRUE(fifo ? mkfifo(path.c_str(), 0600) == 0 : std::filesystem::create_directory(path));
    engine_process& e = start();
    ASSERT_TRUE(uci_start(e));
    e.send("isready");
    std::vector<std::string> seen;
    ASSERT_TRUE(e.read_until("readyok", nullptr, &seen, 20)) << (fifo ? "fifo" : "directory");
    EXPECT_EQ(seen[0].rfind("info debug NN memory load: ", 0), 0u) << seen[0];
    engine.reset();
    std::filesystem::remove(path);
  }
}

// "position" and "go" run the same preparation as "isready".
TEST_F(UciSession, FirstGoWithoutIsreadyPreparesEverything) {
  engine_process& e = start();
  ASSERT_TRUE(uci_start(e));
  std::vector<std::string> seen;
  EXPECT_NE(uci_go(e, "go depth 1", &seen), "");
  ASSERT_GE(seen.size(), 2u);
  EXPECT_EQ(seen[0].rfind("info debug NN memory load: ", 0), 0u);
  EXPECT_EQ(seen[1], "info string Hash resized: TT=8MB ET=2MB PT=1MB");
}

struct deferred_case {
  const char* name;
  std::vector<std::string> options;
  std::vector<std::string> expected;  // the lines before "readyok"
  bool large;                         // allocates a gigabyte of tables
};
void PrintTo(const deferred_case& c, std::ostream* os) { *os << c.name; }

class DeferredSettings : public UciSession, public ::testing::WithParamInterface<deferred_case> {};

TEST_P(DeferredSettings, NextIsreadyAppliesThemInOrder) {
  const deferred_case& c = GetParam();
#ifdef VELMORA_SANITIZED
  if (c.large) GTEST_SKIP() << "a gigabyte of hash tables is too much under a sanitizer";
#endif
  engine_process& e = start();
  ASSERT_TRUE(uci_start(e));
  ASSERT_TRUE(uci_sync(e));  // the once-only preparation
  for (const auto& o : c.options) e.send(o);
  std::vector<std::string> seen;
  ASSERT_TRUE(uci_sync(e, &seen));
  seen.pop_back();
  // The count of men found in the bitbase directory depends on the machine.
  std::erase_if(seen, [](const std::string& l) { return l.rfind("info string MAX MEN DETECTED = ", 0) == 0; });
  EXPECT_EQ(seen, c.expected);
  // Nothing is left pending for the next one.
  seen.clear();
  ASSERT_TRUE(uci_sync(e, &seen));
  EXPECT_EQ(seen, std::vector<std::string>{"readyok"});
}

INSTANTIATE_TEST_SUITE_P(
    Uci, DeferredSettings,
    ::testing::Values(
        deferred_case{"HashBelowMinimum",
                      {"setoption name Hash value 5"},
                      {"info string Hash resized: TT=8MB ET=2MB PT=1MB"},
                      false},
        deferred_case{"HashAboveMaximum",
                      {"setoption name Hash value 2000"},
                      {"info string Hash resized: TT=1024MB ET=128MB PT=32MB"},
                      true},
        deferred_case{"SameHashStillResizes",
                      {"setoption name hash value 8"},
                      {"info string Hash resized: TT=8MB ET=2MB PT=1MB"},
                      false},
        deferred_case{"BookDisabled", {"setoption name OwnBook value false"}, {"info string Book disabled"}, false},
        // Two book options before one "isready" open the book once.
        deferred_case{"BookOpenedOnce",
                      {"setoption name OwnBook value true", "setoption name Book File value x.bin"},
                      {"info string Opening book missing!"},
                      false},
        deferred_case{
            "Bitbases", {"setoption name EGBB Path value ./nowhere/"}, {"info string Bitbases not loaded!"}, false},
        deferred_case{"AllThreeInOrder",
                      {"setoption name EGBB Load Mode value SMART_LOAD", "setoption name OwnBook value no",
                       "setoption name Hash value 8"},
                      {"info string Hash resized: TT=8MB ET=2MB PT=1MB", "info string Book disabled",
                       "info string Bitbases not loaded!"},
                      false},
        // Taking effect at once, not deferred.
        deferred_case{"UseNnueNow",
                      {"setoption name Use NNUE value false"},
                      {"info string VELMORA HCE eval will be used"},
                      false},
        deferred_case{"UnknownAndMalformedIgnored",
                      {"setoption name Nonsense value 3", "setoption Hash value 64", "setoption name MultiPV"},
                      {},
                      false}),
    [](const auto& info) { return std::string(info.param.name); });

// "Use NNUE" set before the tables exist loads the network at once and
// answers at once; the preparation follows at the first "isready".
TEST_F(UciSession, UseNnueBeforeFirstIsready) {
  engine_process& e = start();
  ASSERT_TRUE(uci_start(e));
  e.send("setoption name Use NNUE value true");
  std::vector<std::string> seen;
  ASSERT_TRUE(uci_sync(e, &seen));
  const auto nn_line = std::find(seen.begin(), seen.end(), "info string VELMORA NN eval will be used");
  const auto hash_line = std::find(seen.begin(), seen.end(), "info string Hash resized: TT=8MB ET=2MB PT=1MB");
  ASSERT_NE(nn_line, seen.end());
  EXPECT_LT(nn_line, hash_line);
  EXPECT_EQ(seen.back(), "readyok");
}

// Clearing tables that the first "isready" has not made yet does nothing.
TEST_F(UciSession, ClearsBeforeTheTablesExist) {
  engine_process& e = start();
  ASSERT_TRUE(uci_start(e));
  e.send("setoption name Clear Hash");
  e.send("ucinewgame");
  e.send("setoption name clear hash value now");
  std::vector<std::string> seen;
  ASSERT_TRUE(uci_sync(e, &seen));
  EXPECT_EQ(seen.back(), "readyok");
  EXPECT_NE(uci_go(e, "go depth 2"), "");
}

TEST_F(UciSession, IsreadyDuringSearchIsAnsweredAtOnce) {
  engine_process& e = start();
  ASSERT_TRUE(uci_start(e));
  ASSERT_TRUE(uci_sync(e));
  e.send("position startpos");
  e.send("go infinite");
  ASSERT_TRUE(e.read_until("info depth 2"));
  for (int i = 0; i < 3; ++i) {
    std::vector<std::string> seen;
    ASSERT_TRUE(uci_sync(e, &seen));
    for (const auto& l : seen) EXPECT_NE(l.rfind("bestmove", 0), 0u) << "the search ended without a stop";
  }
  std::string best;
  e.send("stop");
  ASSERT_TRUE(e.read_until("bestmove", &best));
}

// An "isready" that arrives behind a queued "go infinite", before the loop
// has started the search, is answered without waiting for the search.
TEST_F(UciSession, IsreadyQueuedBehindGoInfiniteIsAnsweredAtOnce) {
  engine_process& e = start();
  ASSERT_TRUE(uci_start(e));
  e.write("position startpos\ngo infinite\nisready\n");
  std::vector<std::string> seen;
  ASSERT_TRUE(e.read_until("readyok", nullptr, &seen));
  for (const auto& l : seen) EXPECT_NE(l.rfind("bestmove", 0), 0u);
  e.send("stop");
  ASSERT_TRUE(e.read_until("bestmove"));
  // Once the search is over, "isready" goes through the loop again.
  seen.clear();
  ASSERT_TRUE(uci_sync(e, &seen));
  EXPECT_EQ(seen.back(), "readyok");
}

// The reader's "readyok" is written whole, never inside a thinking line.
TEST_F(UciSession, ReadyokNeverInsideAnotherLine) {
  engine_process& e = start();
  ASSERT_TRUE(uci_start(e));
  ASSERT_TRUE(uci_sync(e));
  e.send("go infinite");
  ASSERT_TRUE(e.read_until("info depth 1"));
  const int count = 300;
  std::string burst;
  for (int i = 0; i < count; ++i) burst += "isready\n";
  e.write(burst);
  int readyok = 0;
  std::string line;
  while (readyok < count && e.read_line(line)) {
    if (line == "readyok") {
      ++readyok;
      continue;
    }
    EXPECT_EQ(line.rfind("info ", 0), 0u) << line;
    EXPECT_EQ(line.find("readyok"), std::string::npos) << line;
  }
  EXPECT_EQ(readyok, count);
  e.send("stop");
  ASSERT_TRUE(e.read_until("bestmove"));
}

TEST_F(UciSession, QuitDuringSearchEndsAtOnceWithStatusZero) {
  engine_process& e = start();
  ASSERT_TRUE(uci_start(e));
  e.send("go infinite");
  ASSERT_TRUE(e.read_until("info depth 2"));
  e.send("quit");
  for (const auto& l : e.read_all()) EXPECT_NE(l.rfind("bestmove", 0), 0u) << l;
  EXPECT_EQ(e.wait_exit(), 0);
}

// Whatever follows "quit" in the same input is never read.
TEST_F(UciSession, QuitWordFormsEndTheProcess) {
  for (const char* quit_line : {"quit", "   quit", "quit now", "\tquit"}) {
    engine_process& e = start();
    e.write(std::string("uci\n") + quit_line + "\nisready\n");
    std::vector<std::string> lines = e.read_all();
    EXPECT_EQ(e.wait_exit(), 0) << quit_line;
    EXPECT_EQ(std::find(lines.begin(), lines.end(), "readyok"), lines.end()) << quit_line;
  }
}

TEST_F(UciSession, QuitWithFurtherLettersIsNoQuit) {
  engine_process& e = start();
  ASSERT_TRUE(uci_start(e));
  e.send("quitx");
  ASSERT_TRUE(uci_sync(e));
  EXPECT_TRUE(e.running());
}

// End of input: the queued lines are still handled, then the process ends.
TEST_F(UciSession, EndOfInputEndsAfterQueuedLines) {
  engine_process& e = start();
  e.write("uci\nposition startpos\ngo depth 3\nposition startpos moves e2e4\ngo depth 3\nisready\n");
  e.close_input();
  std::vector<std::string> lines = e.read_all();
  EXPECT_EQ(e.wait_exit(), 0);
  EXPECT_EQ(
      std::count_if(lines.begin(), lines.end(), [](const std::string& l) { return l.rfind("bestmove ", 0) == 0; }), 2);
  EXPECT_NE(std::find(lines.begin(), lines.end(), "readyok"), lines.end());
}

TEST_F(UciSession, EndOfInputWhileIdleEndsWithStatusZero) {
  engine_process& e = start();
  ASSERT_TRUE(uci_start(e));
  ASSERT_TRUE(uci_sync(e));
  e.close_input();
  EXPECT_TRUE(e.read_all().empty());
  EXPECT_EQ(e.wait_exit(), 0);
}

// The sanitizer runs rely on this: a report on the program's standard
// error fails the test that ran it.
TEST(EngineProcess, SanitizerReportOnStandardErrorFailsTheTest) {
  EXPECT_NONFATAL_FAILURE(
      {
        engine_process p({"-c", "echo 'WARNING: ThreadSanitizer: data race (pid=1)' >&2"}, "", "/bin/sh");
        p.wait_exit();
      },
      "sanitizer");
  engine_process quiet({"-c", "echo 'an ordinary message' >&2"}, "", "/bin/sh");
  EXPECT_EQ(quiet.wait_exit(), 0);
  EXPECT_EQ(quiet.stderr_text(), "an ordinary message\n");
}

// A new game forgets what the searches of the old one learned: the same
// fixed-depth search before and after "ucinewgame" (with other searches in
// between) visits the same nodes and answers the same move, with either
// evaluation.
TEST_F(UciSession, SearchAfterNewGameRepeatsTheFirstGamesSearch) {
  struct search_result {
    std::string nodes, best;
  };
  const auto search = [](engine_process& e, const std::string& position) {
    e.send(position);
    std::vector<std::string> seen;
    search_result r;
    r.best = uci_go(e, "go depth 7", &seen);
    for (const std::string& line : seen) {
      const auto words = split_words(line);
      for (size_t i = 0; i + 1 < words.size(); ++i)
        if (words[i] == "nodes") r.nodes = words[i + 1];
    }
    return r;
  };
  const std::string first = "position fen r1bq1rk1/pp3ppp/2n1pn2/2bp4/2P5/2N1PN2/PP1B1PPP/R2QKB1R w KQ - 0 1";
  const std::string other = "position startpos moves e2e4 c7c5 g1f3 d7d6";
  for (const char* network : {"true", "false"}) {
    SCOPED_TRACE(std::string("Use NNUE ") + network);
    engine_process& e = start();
    ASSERT_TRUE(uci_start(e));
    e.send(std::string("setoption name Use NNUE value ") + network);
    ASSERT_TRUE(uci_sync(e));
    e.send("ucinewgame");
    const search_result before = search(e, first);
    search(e, other);
    search(e, other + " b1c3");
    e.send("ucinewgame");
    ASSERT_TRUE(uci_sync(e));
    const search_result after = search(e, first);
    ASSERT_FALSE(before.nodes.empty());
    EXPECT_EQ(after.nodes, before.nodes);
    EXPECT_EQ(after.best, before.best);
    e.send("quit");
    EXPECT_EQ(e.wait_exit(), 0);
  }
}

}  // namespace
