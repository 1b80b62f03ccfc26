// The bitbases over pipes: loading messages in every dialect, and games the
// engine plays against itself with and without them. The games are played
// at a fixed depth, so they are the same on every run; each position
// reached is judged by the bitbases through the engine's own bridge in
// this process.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "board/attack.h"
#include "board/board.h"
#include "egbb_bridge/bitbases.h"
#include "runtime/settings.h"
#include "tests/e2e/console_session.h"
#include "tests/e2e/xboard_session.h"
#include "tests/support/engine_process.h"
#include "tests/support/engine_setup.h"

namespace {

std::string from_environment(const char* name, const std::string& otherwise) {
  const char* value = std::getenv(name);
  return value && *value ? std::string(value) : otherwise;
}

// The bitbase directories are handed to the engine by a short link of
// their own: the engine keeps at most 63 characters of the path, and the
// build directory may lie anywhere.
std::string bitbase_directory() {
  static const std::string dir = short_path_to(VELMORA_EGBB_TEST_DIR);
  return dir;
}

// What the program under test loads: this build's library and files, or,
// for another build's program (VELMORA_PROGRAM), what VELMORA_EGBB_DIR,
// VELMORA_EGBB_NAME and VELMORA_EGBB_INCOMPLETE name (a Windows build's
// egbb-test/ with "egbbdll64.dll", and its library without the probe entry).
std::string engine_bitbase_directory() {
  static const std::string dir = short_path_to(from_environment("VELMORA_EGBB_DIR", VELMORA_EGBB_TEST_DIR));
  return dir;
}
std::string library_file_name() { return from_environment("VELMORA_EGBB_NAME", "egbbso64.so"); }
std::string incomplete_library() { return from_environment("VELMORA_EGBB_INCOMPLETE", VELMORA_INCOMPLETE_EGBB); }

void copy_file(const std::string& from, const std::string& to) {
  std::ifstream in(from, std::ios::binary);
  std::ofstream out(to, std::ios::binary);
  out << in.rdbuf();
}

// Directories to load from: the real one; its files without the library;
// the files with a library that lacks the probe entry; none at all.
struct directory_case {
  const char* what;
  std::string dir;
  bool loads;
  int men;  // -1: no count line
};

std::vector<directory_case> directory_cases() {
  const std::string files_only = make_temp_dir() + "/";
  const std::string incomplete = make_temp_dir() + "/";
  for (const std::string& d : {files_only, incomplete}) {
    copy_file(engine_bitbase_directory() + "KQKR.vbb", d + "KQKR.vbb");
    copy_file(engine_bitbase_directory() + "KQK.vbb", d + "KQK.vbb");
  }
  copy_file(incomplete_library(), incomplete + library_file_name());
  return {{"library and files", engine_bitbase_directory(), true, 4},
          {"files without the library", files_only, false, 4},
          {"a library without its probe entry", incomplete, false, 4},
          {"no such directory", "/no/such/egbb/", false, -1}};
}

// The lines a dialect prints about the bitbases: the count (when the
// directory can be listed), then the result.
std::vector<std::string> expected_lines(const directory_case& c, const std::string& prefix) {
  std::vector<std::string> lines;
  if (c.men >= 0) lines.push_back(prefix + "MAX MEN DETECTED = " + std::to_string(c.men));
  lines.push_back(prefix + (c.loads ? "Bitbases loaded!" : "Bitbases not loaded!"));
  return lines;
}

std::vector<std::string> bitbase_lines(const std::vector<std::string>& lines) {
  std::vector<std::string> out;
  for (const std::string& l : lines)
    if (l.find("MAX MEN DETECTED") != std::string::npos || l.find("Bitbases") != std::string::npos) out.push_back(l);
  return out;
}

TEST(BitbaseLoading, EachDialectReportsCountAndResult) {
  for (const directory_case& c : directory_cases()) {
    {
      engine_process e({"hash", "8"}, make_temp_dir());
      std::vector<std::string> seen;
      ASSERT_TRUE(uci_start(e));
      e.send("setoption name EGBB Path value " + c.dir);
      ASSERT_TRUE(uci_sync(e, &seen));
      EXPECT_EQ(bitbase_lines(seen), expected_lines(c, "info string ")) << "uci, " << c.what;
      e.send("quit");
    }
    {
      xboard_session x({"hash", "8", "egbb_path", c.dir});
      EXPECT_EQ(bitbase_lines(x.startup), expected_lines(c, "# ")) << "xboard, " << c.what;
      x.send("quit");
    }
    const console_transcript t = run_console({}, {"hash", "8", "egbb_path", c.dir});
    EXPECT_EQ(bitbase_lines(t.startup), expected_lines(c, "")) << "console, " << c.what;
  }
}

TEST(BitbaseLoading, XboardPathCommandsLoadOnceAndThenAreIgnored) {
  const std::string dir = engine_bitbase_directory();
  for (const std::string& command : {"egtpath scorpio " + dir, "egtpath scorpio=" + dir, "option EGBB_Path=" + dir}) {
    xboard_session x({"hash", "8"});
    x.send(command);
    EXPECT_EQ(x.sync(), std::vector<std::string>({"# MAX MEN DETECTED = 4", "# Bitbases loaded!"})) << command;
    x.send("egtpath scorpio /no/such/egbb/");
    x.send("option EGBB_Path=/no/such/egbb/");
    EXPECT_TRUE(x.sync().empty()) << command;
    x.send("quit");
  }
}

TEST(BitbaseLoading, UciReloadsOnEveryBitbaseOption) {
  engine_process e({"hash", "8"}, make_temp_dir());
  ASSERT_TRUE(uci_start(e));
  std::vector<std::string> seen;
  ASSERT_TRUE(uci_sync(e, &seen));
  EXPECT_TRUE(bitbase_lines(seen).empty());  // nothing until an option is set
  for (const char* option : {"EGBB Path value ", "EGBB Cache Size value 8", "EGBB Load Mode value LOAD_NONE"}) {
    std::string line = std::string("setoption name ") + option;
    if (line.back() == ' ') line += engine_bitbase_directory();
    e.send(line);
    seen.clear();
    ASSERT_TRUE(uci_sync(e, &seen));
    EXPECT_EQ(bitbase_lines(seen),
              std::vector<std::string>({"info string MAX MEN DETECTED = 4", "info string Bitbases loaded!"}))
        << option;
  }
  e.send("quit");
}

// The game the engine plays against itself from a position at a fixed
// depth, over UCI, with the bitbases or without.
struct game {
  std::vector<std::string> moves;
  std::vector<int> values;  // the bitbase answer after each move
  bool mated = false;
  std::string first_score;  // "cp N" or "mate N" of the first search's last line
};

std::string score_of(const std::vector<std::string>& lines) {
  std::string score;
  std::smatch m;
  static const std::regex form(" score ((cp|mate) -?[0-9]+)");
  for (const std::string& l : lines)
    if (std::regex_search(l, m, form)) score = m[1];
  return score;
}

// A bitbase directory of its own, made at path: copies of the library and
// the KQK table (3 men). Returns the path with a separator at its end.
std::string small_bitbase_dir(const std::string& path) {
  const std::string dir = path + "/";
  std::filesystem::create_directories(dir);
  copy_file(engine_bitbase_directory() + library_file_name(), dir + library_file_name());
  copy_file(engine_bitbase_directory() + "KQK.vbb", dir + "KQK.vbb");
  return dir;
}

// A hung engine fails these within this many seconds rather than the
// harness's two minutes.
constexpr int safety_seconds = 20;

std::vector<std::string> first_isready(engine_process& e) {
  std::vector<std::string> seen;
  EXPECT_TRUE(uci_start(e));
  e.send("isready");
  EXPECT_TRUE(e.read_until("readyok", nullptr, &seen, safety_seconds));
  return seen;
}

// The command line's directory, and the default one when it is there, are
// loaded by the first "isready" as the other dialects load them at start-up.
TEST(BitbaseLoading, UciLoadsTheCommandLineAndTheDefaultDirectory) {
  {
    engine_process e({"hash", "8", "egbb_path", engine_bitbase_directory()}, make_temp_dir());
    EXPECT_EQ(bitbase_lines(first_isready(e)),
              std::vector<std::string>({"info string MAX MEN DETECTED = 4", "info string Bitbases loaded!"}));
    // It is loaded once: the next "isready" only answers.
    std::vector<std::string> seen;
    ASSERT_TRUE(uci_sync(e, &seen));
    EXPECT_EQ(seen, std::vector<std::string>({"readyok"}));
    e.send("position fen 8/8/8/3k4/8/8/8/KQ6 w - - 0 1");
    seen.clear();
    uci_go(e, "go depth 10", &seen);
    EXPECT_EQ(score_of(seen).rfind("mate ", 0), 0u) << score_of(seen);
  }
  {
    engine_process e({"hash", "8", "--egbb-path", "/no/such/egbb/"}, make_temp_dir());
    EXPECT_EQ(bitbase_lines(first_isready(e)), std::vector<std::string>({"info string Bitbases not loaded!"}));
  }
  {
    // "./egbb/" in the working directory.
    const std::string cwd = make_temp_dir();
    small_bitbase_dir(cwd + "/egbb");
    engine_process e({"hash", "8"}, cwd);
    EXPECT_EQ(bitbase_lines(first_isready(e)),
              std::vector<std::string>({"info string MAX MEN DETECTED = 3", "info string Bitbases loaded!"}));
  }
}

// A FIFO or a directory under a table's name is skipped without waiting
// (the other tables load), and a library that is no regular file is not
// loaded, in every dialect. (A Windows program has no FIFOs: it meets the
// directory only.)
TEST(BitbaseLoading, SpecialFilesAreSkippedWithoutWaiting) {
  const std::string dir = small_bitbase_dir(make_temp_dir() + "/egbb");
  const bool fifos = !windows_program();
  if (fifos) {
    ASSERT_EQ(mkfifo((dir + "KRK.vbb").c_str(), 0600), 0);
  }
  ASSERT_TRUE(std::filesystem::create_directory(dir + "KBK.vbb"));
  const std::vector<std::string> loaded = {"MAX MEN DETECTED = 3", "Bitbases loaded!"};
  {
    engine_process e({"hash", "8"}, make_temp_dir());
    ASSERT_TRUE(uci_start(e));
    e.send("setoption name EGBB Path value " + dir);
    e.send("isready");
    std::vector<std::string> seen;
    ASSERT_TRUE(e.read_until("readyok", nullptr, &seen, safety_seconds));
    EXPECT_EQ(bitbase_lines(seen), std::vector<std::string>({"info string " + loaded[0], "info string " + loaded[1]}));
    // KQK answers; KRK, whose file is a FIFO, is left to the search.
    e.send("position fen 8/8/8/3k4/8/8/8/KQ6 w - - 0 1");
    seen.clear();
    uci_go(e, "go depth 10", &seen, safety_seconds);
    EXPECT_EQ(score_of(seen).rfind("mate ", 0), 0u) << score_of(seen);
  }
  {
    xboard_session x({"hash", "8", "egbb_path", dir});
    ASSERT_TRUE(x.ok());
    EXPECT_EQ(bitbase_lines(x.startup), std::vector<std::string>({"# " + loaded[0], "# " + loaded[1]}));
    x.send("quit");
  }
  {
    engine_process e({"hash", "8", "egbb_path", dir}, make_temp_dir());
    e.write("console\nquit\n");
    e.close_input();
    const std::vector<std::string> lines = e.read_all(safety_seconds);
    EXPECT_TRUE(e.output_ended());
    EXPECT_EQ(bitbase_lines(lines), loaded);
  }
  if (!fifos) return;
  // The library itself a FIFO.
  const std::string fifo_library = make_temp_dir() + "/";
  copy_file(engine_bitbase_directory() + "KQK.vbb", fifo_library + "KQK.vbb");
  ASSERT_EQ(mkfifo((fifo_library + library_file_name()).c_str(), 0600), 0);
  engine_process e({"hash", "8", "egbb_path", fifo_library}, make_temp_dir());
  EXPECT_EQ(bitbase_lines(first_isready(e)),
            std::vector<std::string>({"info string MAX MEN DETECTED = 3", "info string Bitbases not loaded!"}));
}

// xboard paths may hold blanks, as far as the 63 characters a path keeps.
TEST(BitbaseLoading, XboardPathsWithBlanks) {
  const std::string dir = small_bitbase_dir(make_temp_dir() + "/egbb files");
  ASSERT_LE(dir.size(), 63u);
  for (const std::string& command : {"egtpath scorpio " + dir, "egtpath scorpio=" + dir, "option EGBB_Path=" + dir}) {
    xboard_session x({"hash", "8"});
    x.send(command);
    EXPECT_EQ(x.sync(), std::vector<std::string>({"# MAX MEN DETECTED = 3", "# Bitbases loaded!"})) << command;
    x.send("quit");
  }
}

game play_game(const std::string& fen, int depth, int max_plies, bool with_bitbases) {
  engine_process e({"hash", "16"}, make_temp_dir());
  EXPECT_TRUE(uci_start(e));
  if (with_bitbases) e.send("setoption name EGBB Path value " + engine_bitbase_directory());
  EXPECT_TRUE(uci_sync(e));
  setup_fen(fen.c_str());
  game g;
  for (int p = 0; p < max_plies; ++p) {
    std::string position = "position fen " + fen;
    if (!g.moves.empty()) position += " moves";
    for (const std::string& m : g.moves) position += " " + m;
    e.send(position);
    std::vector<std::string> seen;
    const std::string best = uci_go(e, "go depth " + std::to_string(depth), &seen);
    if (p == 0) g.first_score = score_of(seen);
    const std::vector<std::string> words = split_words(best);
    EXPECT_GE(words.size(), 2u) << best;
    if (words.size() < 2 || words[1] == "0000") break;
    EXPECT_EQ(play(words[1].c_str()), 1) << words[1];
    g.moves.push_back(words[1]);
    int v = bitbase_unknown;
    probe_bitbases(&v);
    g.values.push_back(v);
    if (legal_moves().empty()) {
      g.mated = in_check(side_to_move);
      break;
    }
  }
  e.send("quit");
  return g;
}

class BitbaseGames : public ::testing::Test {
 protected:
  void SetUp() override {
#ifdef __SANITIZE_THREAD__
    // Under ThreadSanitizer every network evaluation is slowed so much that
    // these games would take many minutes; they add no threads of their own.
    GTEST_SKIP() << "the games run in the release and AddressSanitizer builds";
#endif
    // Checked here rather than in the suite's set-up, where a failure
    // would show the tests as skipped instead of failed.
    ASSERT_EQ(bitbases_loaded, 1) << "the test tables did not load from " << bitbase_directory();
  }
  static void SetUpTestSuite() {
    init_engine_for_tests();
    set_path_setting(bitbase_dir, bitbase_directory().c_str());
    bitbase_max_men = detect_bitbase_men();
    bitbases_loaded = load_bitbases(64ll << 20);
  }
  static void TearDownTestSuite() { unload_bitbases(); }
  // The bitbase answer of a FEN.
  static int value_of(const std::string& fen) {
    setup_fen(fen.c_str());
    int v = bitbase_unknown;
    probe_bitbases(&v);
    return v;
  }
};

TEST_F(BitbaseGames, WinsAreConvertedWithinTheDistanceToMate) {
  struct win_case {
    const char* fen;
    int depth;
  };
  const win_case cases[] = {
      {"8/8/8/3k4/8/8/8/KBN5 w - - 0 1", 12},  // king, bishop and knight against king
      {"7k/8/8/8/8/8/8/KBN5 w - - 0 1", 12},
      {"8/8/8/4k3/8/8/1n6/K6R w - - 0 1", 12},  // king and rook against king and knight
      {"8/8/8/8/3k4/8/3n4/R3K3 w - - 0 1", 12},
  };
  for (const win_case& c : cases) {
    const int v = value_of(c.fen);
    ASSERT_GT(v, 0) << c.fen;
    const int mate_plies = 9900 - v;
    const game g = play_game(c.fen, c.depth, 2 * mate_plies + 20, true);
    EXPECT_TRUE(g.mated) << c.fen << " after " << g.moves.size() << " plies";
    // Before the fifty-move rule, and not far beyond the distance to mate:
    // the search meets the bitbases only some plies below the root (where
    // the ply and depth allow a probe) and may lose moves on the way, but a
    // win that drifts (as when the table misread the distances) does not
    // end in time.
    EXPECT_LE((int)g.moves.size(), mate_plies + mate_plies / 2) << c.fen;
    EXPECT_LT((int)g.moves.size(), 100) << c.fen;
    for (size_t i = 0; i < g.values.size(); ++i)
      EXPECT_NE(g.values[i], 0) << c.fen << ": the win slipped to a draw at ply " << i + 1;
  }
}

TEST_F(BitbaseGames, DrawnEndingsAreHeld) {
  const char* const cases[] = {
      "4k3/8/8/8/8/8/r7/4K2R w - - 0 1",  // rook against rook
      "8/8/3k4/8/8/3K4/r7/7R b - - 0 1",
      "8/3k4/8/3p4/3P4/8/3K4/8 w - - 0 1",  // king and pawn each
      "8/8/4k3/4p3/4P3/4K3/8/8 w - - 0 1",
      "8/2k5/8/p7/P7/8/2K5/8 w - - 0 1",
      "8/8/8/1k6/8/1p6/1P6/1K6 w - - 0 1",
      "8/5k2/8/6p1/8/6P1/5K2/8 b - - 0 1",
      // White must keep the opposition: at depth 12 the engine still
      // walks into the loss here (Ke1-f1), at 16 it holds.
      "8/8/8/4k3/4p3/8/4P3/4K3 w - - 0 1",
  };
  for (const char* fen : cases) {
    ASSERT_EQ(value_of(fen), 0) << fen;
    const game g = play_game(fen, 16, 30, true);
    EXPECT_FALSE(g.mated) << fen;
    for (size_t i = 0; i < g.values.size(); ++i)
      EXPECT_EQ(g.values[i], 0) << fen << ": " << g.moves[i] << " at ply " << i + 1 << " leaves the draw";
  }
}

// The mate distance shown is the table's: the plies from the root to the
// position probed and the table's distance from there, in moves (UCI) and
// as the score of a mate at that distance (xboard).
TEST_F(BitbaseGames, MateDistanceIsTheTables) {
  const char* const fens[] = {
      "8/8/8/3k4/8/8/8/KQ6 w - - 0 1",     // king and queen against king
      "8/8/8/8/3k4/8/3n4/R3K3 w - - 0 1",  // king and rook against king and knight
  };
  for (const char* fen : fens) {
    const int v = value_of(fen);
    ASSERT_GT(v, 9800) << fen;
    const int plies = 9900 - v;
    const std::string uci_score = play_game(fen, 12, 1, true).first_score;
    EXPECT_EQ(uci_score, "mate " + std::to_string((plies + 1) / 2)) << fen;

    xboard_session x({"hash", "16", "egbb_path", engine_bitbase_directory()});
    x.send("post");
    x.send("setboard " + std::string(fen));
    x.send("sd 12");
    x.send("go");
    std::vector<std::string> seen;
    ASSERT_TRUE(x.read_until("move ", &seen));
    int shown = 0;
    for (const std::string& l : seen) {
      int depth, score;
      if (std::sscanf(l.c_str(), "%d %d", &depth, &score) == 2) shown = score;
    }
    EXPECT_EQ(shown, 10000 - plies) << fen;
    x.send("quit");
  }
}

TEST_F(BitbaseGames, WithoutThemTheEvaluationScores) {
  // The same positions at the same depth: with the bitbases a win scores
  // beyond every evaluation (shown as a mate score) and a draw 0; without
  // them both are scored by the evaluation in centipawns.
  struct score_case {
    const char* fen;
    bool with_bitbases;
    std::regex expected;
  };
  const score_case cases[] = {
      {"8/8/8/3k4/8/8/8/KBN5 w - - 0 1", true, std::regex("mate [0-9]+")},
      {"8/8/8/3k4/8/8/8/KBN5 w - - 0 1", false, std::regex("cp [1-9][0-9]{1,3}")},
      {"8/8/8/4k3/8/8/1n6/K6R w - - 0 1", true, std::regex("mate [0-9]+")},
      {"8/8/8/4k3/8/8/1n6/K6R w - - 0 1", false, std::regex("cp [0-9]{1,3}")},
      {"4k3/8/8/8/8/8/r7/4K2R w - - 0 1", true, std::regex("cp 0")},
      {"8/8/8/4k3/8/8/4P3/4K3 w - - 0 1", true, std::regex("cp 0")},  // a drawn pawn ending
      {"8/8/8/4k3/8/8/4P3/4K3 w - - 0 1", false, std::regex("cp [1-9][0-9]*")},
  };
  for (const score_case& c : cases) {
    const std::string score = play_game(c.fen, 12, 1, c.with_bitbases).first_score;
    EXPECT_TRUE(std::regex_match(score, c.expected))
        << c.fen << (c.with_bitbases ? " with" : " without") << ": " << score;
  }
}

}  // namespace
