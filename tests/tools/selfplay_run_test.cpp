// The generator program: reproducible output, record counts and the
// refusal of bad arguments.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "nn/network.h"
#include "tests/support/engine_process.h"
#include "tools/datagen/training_record.h"

namespace {

// The tests read the exit status: 0 for a completed run, 1 for an input file that cannot be used,
// 2 for a refused command line.
int run_selfplay(const std::string& arguments) { return run_quietly(VELMORA_SELFPLAY, arguments); }

// Runs a and b differ only in their output path, and c only in path and seed, so a difference
// between a and b could not come from the options. Two workers bring the joining of shards into
// the test: the bytes must not depend on which worker ends first.
TEST(SelfplayRun, SameSeedAndWorkersGiveTheSameBytes) {
  const std::string dir = make_temp_dir();
  const std::string common = " --positions 400 --workers 2 --depth 2 --random-plies 3 --handicap-fraction 0.3 ";
  ASSERT_EQ(run_selfplay("--out " + dir + "/a.bin --seed 3" + common), 0);
  ASSERT_EQ(run_selfplay("--out " + dir + "/b.bin --seed 3" + common), 0);
  ASSERT_EQ(run_selfplay("--out " + dir + "/c.bin --seed 4" + common), 0);
  const std::string a = file_bytes(dir + "/a.bin");
  // The file is bare records with no header, so its size is exactly the number of positions times
  // the record size.
  EXPECT_EQ(a.size(), 400u * record_size);
  EXPECT_EQ(a, file_bytes(dir + "/b.bin"));
  EXPECT_NE(a, file_bytes(dir + "/c.bin"));
  // The shards are joined and removed.
  EXPECT_NE(access((dir + "/a.bin.shard-000").c_str(), F_OK), 0);
}

// A node limit per move, alone or with a depth: reproducible for a seed
// and worker count; a limit that the depth's searches never reach leaves
// the depth's output as it is, one they reach changes it.
TEST(SelfplayRun, NodeLimitIsReproducibleAndLeavesDepthRunsAlone) {
  const std::string dir = make_temp_dir();
  // No depth or node limit stands here. Each run adds its own, so with seed and worker count
  // fixed, different bytes can only come from the search limit.
  const std::string common = " --positions 300 --workers 2 --seed 6 --random-plies 3 ";
  const std::string out = " --out " + dir;
  ASSERT_EQ(run_selfplay(out + "/n1.bin --nodes 800" + common), 0);
  ASSERT_EQ(run_selfplay(out + "/n2.bin --nodes 800" + common), 0);
  ASSERT_EQ(run_selfplay(out + "/n3.bin --nodes 3000" + common), 0);
  ASSERT_EQ(run_selfplay(out + "/d.bin --depth 3" + common), 0);
  // This is the largest node limit the option takes (1000000001 is refused below), so depth 3 ends
  // each search first and the bytes must equal those of the plain depth run.
  ASSERT_EQ(run_selfplay(out + "/dn.bin --depth 3 --nodes 1000000000" + common), 0);
  // Fifty nodes are few enough to cut depth 3 searches short, so this output must differ from the
  // plain depth run.
  ASSERT_EQ(run_selfplay(out + "/dtight.bin --depth 3 --nodes 50" + common), 0);
  const std::string n1 = file_bytes(dir + "/n1.bin");
  EXPECT_EQ(n1.size(), 300u * record_size);
  EXPECT_EQ(n1, file_bytes(dir + "/n2.bin"));
  EXPECT_NE(n1, file_bytes(dir + "/n3.bin"));
  const std::string d = file_bytes(dir + "/d.bin");
  EXPECT_EQ(d.size(), 300u * record_size);
  EXPECT_EQ(d, file_bytes(dir + "/dn.bin"));
  EXPECT_NE(d, file_bytes(dir + "/dtight.bin"));
  EXPECT_NE(d, n1);
}

TEST(SelfplayRun, OpeningsFileAndNetworkFileAreChecked) {
  const std::string dir = make_temp_dir();
  {
    // The enclosing block matters: its end destroys the streams, which flushes and closes the
    // files before the generator opens them.
    std::ofstream good(dir + "/good.epd");
    // This file mixes what the reader has to accept: a comment line, an empty line, a position
    // with move counters and one with an EPD operation in their place.
    good << "# two openings\n"
            "rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq - 0 2\n"
            "\n"
            "rnbqkb1r/pppppppp/5n2/8/3P4/8/PPP1PPPP/RNBQKBNR w KQkq - c0 \"d4 Nf6\";\n";
    std::ofstream bad(dir + "/bad.epd");
    // The second line's last rank, RNBQKBN, covers only seven squares. One bad line after a good
    // one must be enough to refuse the file.
    bad << "rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq - 0 2\n"
           "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBN w KQkq - 0 1\n";
    std::ofstream network(dir + "/short.nn");
    network << "not a network";
  }
  // The runs share one output path, so the size has to be checked straight after the first run,
  // before a later one can touch the file.
  const std::string out = " --out " + dir + "/x.bin --positions 50 --workers 1 --depth 1 ";
  EXPECT_EQ(run_selfplay(out + "--openings " + dir + "/good.epd"), 0);
  EXPECT_EQ(file_bytes(dir + "/x.bin").size(), 50u * record_size);
  EXPECT_EQ(run_selfplay(out + "--openings " + dir + "/bad.epd"), 1);
  EXPECT_EQ(run_selfplay(out + "--openings " + dir + "/missing.epd"), 1);
  EXPECT_EQ(run_selfplay(out + "--network " + dir + "/short.nn"), 1);
  EXPECT_EQ(run_selfplay(out + "--hce --all-positions"), 0);
}

// A failed ASSERT_TRUE returns from this helper only. The calling test records the failure but
// carries on.
void write_image(const std::string& path, const nn_image& image) {
  ASSERT_TRUE(write_file_bytes(path, &image, sizeof image)) << path;
}

// With one worker and a fixed seed, the evaluation is all that varies between the runs. A file
// holding the built-in image must give the built-in output, while a changed image or --hce must
// not.
TEST(SelfplayRun, TheEvaluationInUseComesFromTheOptions) {
  const std::string dir = make_temp_dir();
  static nn_image image;
  image = builtin_network_image;
  write_image(dir + "/same.nn", image);
  // The direction of the step keeps the sum within int8_t: 127 becomes 27, 0 becomes 100 and -128
  // becomes -28. B2 therefore changes for every start value, even if W2[0] is 0 and its negation
  // changes nothing.
  image.B2 = (int8_t)(image.B2 > 0 ? image.B2 - 100 : image.B2 + 100);
  image.W2[0] = (int8_t)-image.W2[0];
  write_image(dir + "/other.nn", image);
  const std::string common = " --positions 300 --workers 1 --depth 3 --seed 9 --out " + dir;
  ASSERT_EQ(run_selfplay(common + "/builtin.bin"), 0);
  ASSERT_EQ(run_selfplay(common + "/same.bin --network " + dir + "/same.nn"), 0);
  ASSERT_EQ(run_selfplay(common + "/other.bin --network " + dir + "/other.nn"), 0);
  ASSERT_EQ(run_selfplay(common + "/hce.bin --hce"), 0);
  const std::string builtin = file_bytes(dir + "/builtin.bin");
  EXPECT_EQ(builtin.size(), 300u * record_size);
  EXPECT_EQ(builtin, file_bytes(dir + "/same.bin"));
  EXPECT_NE(builtin, file_bytes(dir + "/other.bin"));
  EXPECT_NE(builtin, file_bytes(dir + "/hce.bin"));
}

// The cases cover a missing required option, values out of range, options that exclude each other,
// an option at the end without its value, an unknown option, and "5k", where text follows the
// number. The expected status is 2, apart from the 1 used for unusable files.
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
  const std::string dir = make_temp_dir();
  const std::string out = "--out " + dir + "/d.bin";
  EXPECT_EQ(run_quietly(VELMORA_DATAGEN, out + " --positions 64 --workers 2 --seed 5 --sample-percent 50 "
                                               "--handicap-percent 20 --max-plies 100 --max-score 3000"),
            0);
  EXPECT_EQ(file_bytes(dir + "/d.bin").size(), 64u * record_size);
  // The second entry has an output path but no --positions. The last one uses --depth, which the
  // self-play generator takes but this program must refuse.
  const std::vector<std::string> bad = {
      "--positions 10",
      out,
      out + " --positions 10 --sample-percent 0",
      out + " --positions 10 --max-plies 9",
      out + " --positions 10 --workers",
      out + " --positions 10 --depth 3",
  };
  for (const std::string& c : bad) EXPECT_EQ(run_quietly(VELMORA_DATAGEN, c), 2) << c;
}

}  // namespace
