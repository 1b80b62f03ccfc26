// The generator program: reproducible output, record counts and the
// refusal of bad arguments.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "nn/network.h"
#include "tools/datagen/training_record.h"

namespace {

struct temp_folder {
  std::string path;
  temp_folder() {
    char name[] = "/tmp/velmora_selfplay_test.XXXXXX";
    path = mkdtemp(name) ? name : "";
  }
  ~temp_folder() {
    if (!path.empty()) std::system(("rm -rf '" + path + "'").c_str());
  }
};

// Exit code of a generator with these arguments (output discarded).
int run_generator(const char* program, const std::string& arguments) {
  const std::string command = std::string(program) + " " + arguments + " > /dev/null 2>&1";
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int run_selfplay(const std::string& arguments) { return run_generator(VELMORA_SELFPLAY, arguments); }

std::string file_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(SelfplayRun, SameSeedAndWorkersGiveTheSameBytes) {
  temp_folder dir;
  ASSERT_FALSE(dir.path.empty());
  const std::string common = " --positions 400 --workers 2 --depth 2 --random-plies 3 --handicap-fraction 0.3 ";
  ASSERT_EQ(run_selfplay("--out " + dir.path + "/a.bin --seed 3" + common), 0);
  ASSERT_EQ(run_selfplay("--out " + dir.path + "/b.bin --seed 3" + common), 0);
  ASSERT_EQ(run_selfplay("--out " + dir.path + "/c.bin --seed 4" + common), 0);
  const std::string a = file_bytes(dir.path + "/a.bin");
  EXPECT_EQ(a.size(), 400u * record_size);
  EXPECT_EQ(a, file_bytes(dir.path + "/b.bin"));
  EXPECT_NE(a, file_bytes(dir.path + "/c.bin"));
  // The shards are joined and removed.
  EXPECT_NE(access((dir.path + "/a.bin.shard-000").c_str(), F_OK), 0);
}

// A node limit per move, alone or with a depth: reproducible for a seed
// and worker count; a limit that the depth's searches never reach leaves
// the depth's output as it is, one they reach changes it.
TEST(SelfplayRun, NodeLimitIsReproducibleAndLeavesDepthRunsAlone) {
  temp_folder dir;
  ASSERT_FALSE(dir.path.empty());
  const std::string common = " --positions 300 --workers 2 --seed 6 --random-plies 3 ";
  const std::string out = " --out " + dir.path;
  ASSERT_EQ(run_selfplay(out + "/n1.bin --nodes 800" + common), 0);
  ASSERT_EQ(run_selfplay(out + "/n2.bin --nodes 800" + common), 0);
  ASSERT_EQ(run_selfplay(out + "/n3.bin --nodes 3000" + common), 0);
  ASSERT_EQ(run_selfplay(out + "/d.bin --depth 3" + common), 0);
  ASSERT_EQ(run_selfplay(out + "/dn.bin --depth 3 --nodes 1000000000" + common), 0);
  ASSERT_EQ(run_selfplay(out + "/dtight.bin --depth 3 --nodes 50" + common), 0);
  const std::string n1 = file_bytes(dir.path + "/n1.bin");
  EXPECT_EQ(n1.size(), 300u * record_size);
  EXPECT_EQ(n1, file_bytes(dir.path + "/n2.bin"));
  EXPECT_NE(n1, file_bytes(dir.path + "/n3.bin"));
  const std::string d = file_bytes(dir.path + "/d.bin");
  EXPECT_EQ(d.size(), 300u * record_size);
  EXPECT_EQ(d, file_bytes(dir.path + "/dn.bin"));
  EXPECT_NE(d, file_bytes(dir.path + "/dtight.bin"));
  EXPECT_NE(d, n1);
}

TEST(SelfplayRun, OpeningsFileAndNetworkFileAreChecked) {
  temp_folder dir;
  ASSERT_FALSE(dir.path.empty());
  {
    std::ofstream good(dir.path + "/good.epd");
    good << "# two openings\n"
            "rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq - 0 2\n"
            "\n"
            "rnbqkb1r/pppppppp/5n2/8/3P4/8/PPP1PPPP/RNBQKBNR w KQkq - c0 \"d4 Nf6\";\n";
    std::ofstream bad(dir.path + "/bad.epd");
    bad << "rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq - 0 2\n"
           "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBN w KQkq - 0 1\n";
    std::ofstream network(dir.path + "/short.nn");
    network << "not a network";
  }
  const std::string out = " --out " + dir.path + "/x.bin --positions 50 --workers 1 --depth 1 ";
  EXPECT_EQ(run_selfplay(out + "--openings " + dir.path + "/good.epd"), 0);
  EXPECT_EQ(file_bytes(dir.path + "/x.bin").size(), 50u * record_size);
  EXPECT_EQ(run_selfplay(out + "--openings " + dir.path + "/bad.epd"), 1);
  EXPECT_EQ(run_selfplay(out + "--openings " + dir.path + "/missing.epd"), 1);
  EXPECT_EQ(run_selfplay(out + "--network " + dir.path + "/short.nn"), 1);
  EXPECT_EQ(run_selfplay(out + "--hce --all-positions"), 0);
}

void write_image(const std::string& path, const nn_image& image) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(&image), sizeof image);
}

TEST(SelfplayRun, TheEvaluationInUseComesFromTheOptions) {
  temp_folder dir;
  ASSERT_FALSE(dir.path.empty());
  static nn_image image;
  image = builtin_network_image;
  write_image(dir.path + "/same.nn", image);
  image.B2 = (int8_t)(image.B2 > 0 ? image.B2 - 100 : image.B2 + 100);
  image.W2[0] = (int8_t)-image.W2[0];
  write_image(dir.path + "/other.nn", image);
  const std::string common = " --positions 300 --workers 1 --depth 3 --seed 9 --out " + dir.path;
  ASSERT_EQ(run_selfplay(common + "/builtin.bin"), 0);
  ASSERT_EQ(run_selfplay(common + "/same.bin --network " + dir.path + "/same.nn"), 0);
  ASSERT_EQ(run_selfplay(common + "/other.bin --network " + dir.path + "/other.nn"), 0);
  ASSERT_EQ(run_selfplay(common + "/hce.bin --hce"), 0);
  const std::string builtin = file_bytes(dir.path + "/builtin.bin");
  EXPECT_EQ(builtin.size(), 300u * record_size);
  EXPECT_EQ(builtin, file_bytes(dir.path + "/same.bin"));
  EXPECT_NE(builtin, file_bytes(dir.path + "/other.bin"));
  EXPECT_NE(builtin, file_bytes(dir.path + "/hce.bin"));
}

TEST(SelfplayRun, BadArgumentsAreRefused) {
  const std::vector<std::string> cases = {
      "",
      "--out x.bin",
      "--positions 10",
      "--out x.bin --positions 0",
      "--out x.bin --positions 10 --depth 0",
      "--out x.bin --positions 10 --handicap-fraction 1.5",
      "--out x.bin --positions 10 --random-plies 41",
      "--out x.bin --positions 10 --max-plies 901",
      "--out x.bin --positions 10 --network a.nn --hce",
      "--out x.bin --positions 10 --depth",
      "--out x.bin --positions 10 --nodes 0",
      "--out x.bin --positions 10 --nodes 1000000001",
      "--out x.bin --positions 10 --nodes 5k",
      "--out x.bin --positions 10 --nodes",
      "--out x.bin --positions 10 --frobnicate",
  };
  for (const std::string& c : cases) EXPECT_EQ(run_selfplay(c), 2) << c;
}

// The playout generator reads the same shared options and its own.
TEST(DatagenRun, OptionsAreReadAndBadOnesRefused) {
  temp_folder dir;
  ASSERT_FALSE(dir.path.empty());
  const std::string out = "--out " + dir.path + "/d.bin";
  EXPECT_EQ(run_generator(VELMORA_DATAGEN, out + " --positions 64 --workers 2 --seed 5 --sample-percent 50 "
                                                 "--handicap-percent 20 --max-plies 100 --max-score 3000"),
            0);
  EXPECT_EQ(file_bytes(dir.path + "/d.bin").size(), 64u * record_size);
  const std::vector<std::string> bad = {
      "--positions 10",
      out,
      out + " --positions 10 --sample-percent 0",
      out + " --positions 10 --max-plies 9",
      out + " --positions 10 --workers",
      out + " --positions 10 --depth 3",
  };
  for (const std::string& c : bad) EXPECT_EQ(run_generator(VELMORA_DATAGEN, c), 2) << c;
}

}  // namespace
