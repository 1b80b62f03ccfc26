// The bridge to the bitbase library, in process, with a stand-in library
// that records its calls: the directory's separator and length rule, the
// men count of the file names, binding and releasing, the probe lists and
// the node search's probe conditions and score conversion.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "board/board.h"
#include "egbb_bridge/bitbases.h"
#include "runtime/settings.h"
#include "search/search.h"
#include "search/tt.h"
#include "tests/support/engine_process.h"
#include "tests/support/engine_setup.h"

namespace {

const std::string recording_library = VELMORA_RECORDING_EGBB;
const std::string incomplete_library = VELMORA_INCOMPLETE_EGBB;

void copy_file(const std::string& from, const std::string& to) {
  std::ifstream in(from, std::ios::binary);
  std::ofstream out(to, std::ios::binary);
  out << in.rdbuf();
}

void touch(const std::string& path) { std::ofstream(path) << "x"; }

// A directory holding the given library as egbbso64.so (ends with "/").
std::string directory_with(const std::string& library) {
  const std::string dir = make_temp_dir() + "/";
  copy_file(library, dir + "egbbso64.so");
  return dir;
}

// 1 while the library at path is loaded in this process.
bool library_resident(const std::string& path) {
  void* h = dlopen(path.c_str(), RTLD_LAZY | RTLD_NOLOAD);
  if (!h) return false;
  dlclose(h);
  return true;
}

// Calls a function of the recording library loaded from dir.
template <typename F>
F recording(const std::string& dir, const char* name) {
  void* h = dlopen((dir + "egbbso64.so").c_str(), RTLD_LAZY | RTLD_NOLOAD);
  EXPECT_NE(h, nullptr);
  F f = h ? (F)dlsym(h, name) : nullptr;
  if (h) dlclose(h);
  return f;
}

class Bitbases : public ::testing::Test {
 protected:
  void SetUp() override {
    init_engine_for_tests();
    protocol_mode = 0;
    bitbase_load_mode = 1;
  }
  void TearDown() override {
    if (bitbases_loaded) unload_bitbases();
    std::strcpy(bitbase_dir, "./egbb/");
    protocol_mode = 0;
  }
  // Loads the recording library from a fresh directory and sets its answer.
  std::string load_recording(int answer) {
    const std::string dir = directory_with(recording_library);
    set_path_setting(bitbase_dir, dir.c_str());
    bitbases_loaded = load_bitbases(32ll * 1048576);
    EXPECT_EQ(bitbases_loaded, 1);
    recording<void (*)(int)>(dir, "recording_set_answer")(answer);
    return dir;
  }
};

TEST_F(Bitbases, DirectoryGetsTheSeparatorItLacks) {
  struct separator_case {
    const char* dir;
    const char* after;
  };
  const separator_case cases[] = {
      {"/no/such/dir", "/no/such/dir/"}, {"c:\\tb\\egbb", "c:\\tb\\egbb\\"},
      {"mixed/a\\b", "mixed/a\\b\\"},    {"/ends/", "/ends/"},
      {"c:\\ends\\", "c:\\ends\\"},      {"", ""},
  };
  for (const separator_case& c : cases) {
    std::strcpy(bitbase_dir, c.dir);
    EXPECT_EQ(load_bitbases(1 << 20), 0) << c.dir;
    EXPECT_STREQ(bitbase_dir, c.after) << c.dir;
  }
}

TEST_F(Bitbases, DirectoryAtTheLengthLimitIsRefusedNotCut) {
  // 63 characters with no separator at the end: no room for one.
  std::string dir = directory_with(recording_library);
  dir.pop_back();
  std::string at_limit = dir + std::string(63 - dir.size(), 'x');
  ASSERT_EQ(at_limit.size(), 63u);
  std::strcpy(bitbase_dir, at_limit.c_str());
  EXPECT_EQ(load_bitbases(1 << 20), 0);
  EXPECT_EQ(std::string(bitbase_dir), at_limit);
  // 62 characters and a separator still fit.
  const std::string dir62 = make_temp_dir();
  std::string padded = dir62 + "/" + std::string(61 - dir62.size(), 'y');
  ASSERT_EQ(padded.size(), 62u);
  ASSERT_EQ(system(("mkdir -p " + padded).c_str()), 0);
  copy_file(recording_library, padded + "/egbbso64.so");
  std::strcpy(bitbase_dir, padded.c_str());
  EXPECT_EQ(load_bitbases(1 << 20), 1);
  EXPECT_EQ(std::string(bitbase_dir), padded + "/");
  bitbases_loaded = 1;
}

TEST_F(Bitbases, MenCountFromTheFileNames) {
  struct names_case {
    std::vector<std::string> files;
    int men;
  };
  const names_case cases[] = {
      {{"KQKR.vbb", "KBNKP.emd", "egbbso64.so"}, 5},
      {{"KPK.vbb", "kqkrr.vbb", "Other.txt"}, 3},
      {{"K1Q2K.x.y"}, 3},  // only letters count, up to the first dot
      {{"Kabcdefgh"}, 9},  // not a bitbase, but the name alone counts
      {{"egbbso64.so", "README"}, 0},
      {{}, 0},
  };
  for (const names_case& c : cases) {
    const std::string dir = make_temp_dir() + "/";
    for (const std::string& f : c.files) touch(dir + f);
    set_path_setting(bitbase_dir, dir.c_str());
    EXPECT_EQ(detect_bitbase_men(), c.men) << c.files.size();
  }
  // A directory that does not exist, and a file in place of one: 0.
  std::strcpy(bitbase_dir, "/no/such/dir/");
  EXPECT_EQ(detect_bitbase_men(), 0);
  const std::string file = make_temp_dir() + "/KQKR.vbb";
  touch(file);
  set_path_setting(bitbase_dir, file.c_str());
  EXPECT_EQ(detect_bitbase_men(), 0);
}

TEST_F(Bitbases, LibraryWithoutProbeEntryCountsAsNotLoadedAndIsReleased) {
  const std::string dir = directory_with(incomplete_library);
  set_path_setting(bitbase_dir, dir.c_str());
  EXPECT_EQ(load_bitbases(1 << 20), 0);
  EXPECT_FALSE(library_resident(dir + "egbbso64.so"));
  int score = 0;
  EXPECT_EQ(probe_bitbases(&score), 0);
}

TEST_F(Bitbases, LoadingAgainReleasesTheFirstLibraryAndUnloadClearsAll) {
  const std::string first = load_recording(0);
  const std::string second = directory_with(recording_library);
  set_path_setting(bitbase_dir, second.c_str());
  EXPECT_EQ(load_bitbases(1 << 20), 1);
  EXPECT_FALSE(library_resident(first + "egbbso64.so"));
  EXPECT_TRUE(library_resident(second + "egbbso64.so"));
  unload_bitbases();
  EXPECT_EQ(bitbases_loaded, 0);
  EXPECT_FALSE(library_resident(second + "egbbso64.so"));
  int score = 0;
  EXPECT_EQ(probe_bitbases(&score), 0);
}

TEST_F(Bitbases, LoadPassesDirectoryCacheAndTheDialectsLoadMode) {
  struct mode_case {
    int protocol, setting;
    long long cache;
    int mode_passed, cache_passed;
  };
  const mode_case cases[] = {
      {2, 3, 32ll << 20, 3, 32 << 20},  // UCI: the option's mode
      {2, 0, 4ll << 20, 0, 4 << 20},
      {0, 3, 16ll << 20, 1, 16 << 20},   // console: always LOAD_4MEN
      {1, 2, 5000ll << 20, 1, INT_MAX},  // xboard; a size beyond int is held to its range
  };
  for (const mode_case& c : cases) {
    protocol_mode = c.protocol;
    bitbase_load_mode = c.setting;
    const std::string dir = directory_with(recording_library);
    set_path_setting(bitbase_dir, dir.c_str());
    ASSERT_EQ(load_bitbases(c.cache), 1);
    EXPECT_EQ(recording<int (*)()>(dir, "recording_last_mode")(), c.mode_passed);
    EXPECT_EQ(recording<int (*)()>(dir, "recording_last_cache")(), c.cache_passed);
    EXPECT_EQ(std::string(recording<const char* (*)()>(dir, "recording_last_path")()), dir);
    EXPECT_EQ(bitbase_load_mode, c.mode_passed);
    unload_bitbases();
  }
}

TEST_F(Bitbases, ProbeListsFollowThePieceListsWithTheEnPassantTerminator) {
  struct list_case {
    const char* fen;
    int player;
    std::vector<int> pieces, squares;
  };
  const list_case cases[] = {
      {"8/8/8/4k3/8/8/4P3/4K3 w - - 0 1", 0, {1, 7, 6, 0}, {4, 36, 12, 0}},
      {"8/8/8/4k3/8/8/4P3/4K3 b - - 0 1", 1, {1, 7, 6, 0}, {4, 36, 12, 0}},
      // After d7-d5 with the e5 pawn beside it: the terminator carries d6 (43).
      {"4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 2", 0, {1, 7, 6, 12, 0}, {4, 60, 36, 35, 43}},
      // Every kind, white's men first: pawns, knights, bishops, rooks, queens.
      {"q2rkb1n/8/8/8/8/8/P7/QR1K1BN1 w - - 0 1",
       0,
       {1, 7, 6, 5, 4, 3, 2, 11, 10, 9, 8, 0},
       {3, 60, 8, 6, 5, 1, 0, 63, 61, 59, 56, 0}},
  };
  const std::string dir = load_recording(123);
  auto calls = recording<int (*)()>(dir, "recording_probe_calls");
  for (const list_case& c : cases) {
    setup_fen(c.fen);
    int score = 0;
    const int before = calls();
    ASSERT_EQ(probe_bitbases(&score), 1) << c.fen;
    EXPECT_EQ(score, 123);
    EXPECT_EQ(calls(), before + 1);
    EXPECT_EQ(recording<int (*)()>(dir, "recording_last_player")(), c.player) << c.fen;
    const int* pieces = recording<const int* (*)()>(dir, "recording_last_pieces")();
    const int* squares = recording<const int* (*)()>(dir, "recording_last_squares")();
    EXPECT_EQ(std::vector<int>(pieces, pieces + c.pieces.size()), c.pieces) << c.fen;
    EXPECT_EQ(std::vector<int>(squares, squares + c.squares.size()), c.squares) << c.fen;
  }
}

TEST_F(Bitbases, TwelveMenAreUnknownWithoutALibraryCall) {
  const std::string dir = load_recording(0);
  auto calls = recording<int (*)()>(dir, "recording_probe_calls");
  setup_fen("4k3/pppppppp/8/8/8/8/PP6/4K3 w - - 0 1");  // 12 men
  int score = 7;
  EXPECT_EQ(probe_bitbases(&score), 0);
  EXPECT_EQ(calls(), 0);
  setup_fen("4k3/pppppppp/8/8/8/8/P7/4K3 w - - 0 1");  // 11 men
  EXPECT_EQ(probe_bitbases(&score), 1);
  EXPECT_EQ(calls(), 1);
  recording<void (*)(int)>(dir, "recording_set_answer")(bitbase_unknown);
  EXPECT_EQ(probe_bitbases(&score), 0);
  EXPECT_EQ(score, bitbase_unknown);
}

TEST_F(Bitbases, NodeSearchProbesOnlyUnderItsConditionsAndConvertsTheAnswer) {
  // Depths and plies where the moves below cannot be probed either (no
  // capture, the fifty-move counter not zero or too few men), so the count
  // of calls tells whether the node itself probed.
  struct node_case {
    const char* fen;  // the half-move clock is the fifty-move counter
    int max_men, depth, at_ply;
    bool probed;
  };
  const node_case cases[] = {
      {"8/8/8/4k3/8/2N5/3BN3/4K3 w - - 0 1", 5, 3, 0, true},   // 5 men: depth 3
      {"8/8/8/4k3/8/2N5/3BN3/4K3 w - - 0 1", 5, 2, 0, false},  // not depth 2
      {"8/8/8/4k3/8/8/3BN3/4K3 w - - 0 1", 5, 1, 0, true},     // 4 men: any depth
      {"8/8/8/4k3/8/8/3BN3/4K3 w - - 0 1", 3, 1, 0, false},    // more men than detected
      {"8/8/8/4k3/8/8/3BN3/4K3 w - - 2 1", 5, 1, 3, false},    // ply 3, fifty counter 2
      {"8/8/8/4k3/8/8/3BN3/4K3 w - - 2 1", 5, 1, 8, true},     // from ply 8 on
  };
  const std::string dir = load_recording(0);
  bitbases_loaded = 1;
  auto calls = recording<int (*)()>(dir, "recording_probe_calls");
  for (const node_case& c : cases) {
    setup_fen(c.fen);
    bitbase_max_men = c.max_men;
    clear_hash_tables();
    prepare_node_search(c.at_ply);
    const int before = calls();
    search_node(-10000, 10000, c.depth, 1);
    EXPECT_EQ(calls() - before, c.probed ? 1 : 0) << c.fen << " depth " << c.depth << " ply " << c.at_ply;
  }
  struct answer_case {
    int answer, at_ply, score;
  };
  const answer_case answers[] = {
      {9950, 4, 10000 - 8},
      {9901, 6, 10000 - 12},
      {-9901, 5, 10 - 10000},
      {-9999, 2, 4 - 10000},
      {8999, 4, 8995},
      {-8990, 4, -8986},
      {0, 7, 0},
  };
  setup_fen("8/8/8/4k3/8/8/3BN3/4K3 w - - 0 1");
  bitbase_max_men = 4;
  for (const answer_case& a : answers) {
    recording<void (*)(int)>(dir, "recording_set_answer")(a.answer);
    clear_hash_tables();
    prepare_node_search(a.at_ply);
    EXPECT_EQ(search_node(-10000, 10000, 3, 1), a.score) << a.answer << " at ply " << a.at_ply;
  }
  bitbase_max_men = 5;
  ply = 0;
}

}  // namespace
