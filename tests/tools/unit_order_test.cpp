// The order of a network's hidden units: reordering keeps every evaluation
// of every form the build has, the installer's order puts the most often
// active units first, and ordering or installing an ordered image again
// changes nothing.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "eval/evaluate.h"
#include "front/bench.h"
#include "nn/accumulator.h"
#include "nn/forward.h"
#include "nn/network.h"
#include "nn/nn_api.h"
#include "tests/support/engine_process.h"
#include "tests/support/engine_setup.h"
#include "tools/trainer/unit_order.h"

namespace {

// Positions beyond the bench and test positions: the start, both sides to
// move, bare endgames, promotions near.
const char* const extra_positions[] = {
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
    "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1",
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    "8/8/4k3/8/8/3K4/4P3/8 w - - 0 1",
    "8/8/8/3k4/8/8/8/3KQ3 b - - 0 1",
    "8/1P4k1/8/8/8/8/5p2/2K5 w - - 0 1",
    "6k1/5ppp/8/8/8/8/5PPP/3R2K1 b - - 0 1",
};

std::vector<std::string> position_table() {
  std::vector<std::string> fens(std::begin(extra_positions), std::end(extra_positions));
  for (const char* fen : bench_positions) fens.push_back(fen);
  for (const char* fen : test_positions) fens.push_back(fen);
  return fens;
}

// The exported interface's bitboards of a FEN (a1 = 0; pawn .. king).
void fen_bitboards(const std::string& fen, uint64_t white[6], uint64_t black[6]) {
  static const char letters[] = "pnbrqk";
  for (int t = 0; t < 6; ++t) white[t] = black[t] = 0;
  int rank = 7, file = 0;
  for (char c : fen) {
    if (c == ' ') break;
    if (c == '/') {
      --rank, file = 0;
    } else if (c >= '1' && c <= '8') {
      file += c - '0';
    } else {
      const int type = (int)(std::strchr(letters, c | 0x20) - letters);
      ((c & 0x20) ? black : white)[type] |= 1ull << (8 * rank + file);
      ++file;
    }
  }
}

// Every evaluation of the table's positions with the image in use: the
// engine's own (its accumulator of the set-up position), and each form of
// the forward pass for both sides on the accumulator the exported
// interface builds.
std::vector<int> evaluations_of(const nn_image& image) {
  std::memcpy(&network_image, &image, nn_image_size);
  prepare_forward_weights();
  std::vector<int> out;
  nn_accumulator acc;
  for (const std::string& fen : position_table()) {
    setup_fen(fen.c_str());
    out.push_back(evaluate_network());
    uint64_t white[6], black[6];
    fen_bitboards(fen, white, black);
    EXPECT_EQ(nn_update_all_pieces(&acc, white, black), 0) << fen;
    for (int side = 0; side < 2; ++side) {
      out.push_back(nn_evaluate(&acc, side));
      out.push_back(nn_evaluate_scalar(&acc, side));
#if defined(__SSE4_1__)
      out.push_back(nn_evaluate_sse41(&acc, side));
#endif
#if defined(__AVX2__)
      out.push_back(nn_evaluate_avx2(&acc, side));
      out.push_back(nn_evaluate_avx2_best(&acc, side));
#endif
#if defined(__aarch64__)
      out.push_back(nn_evaluate_neon_best(&acc, side));
#endif
    }
  }
  return out;
}

std::unique_ptr<nn_image> copy_of(const nn_image& image) { return std::unique_ptr<nn_image>(new nn_image(image)); }

// A fixed shuffle of the units (seeded), so that the compiled-in image,
// which is installed in order, is put out of order first.
void shuffle_units(nn_image* image, uint64_t seed) {
  uint16_t order[nn_hidden];
  for (int k = 0; k < nn_hidden; ++k) order[k] = (uint16_t)k;
  for (int k = nn_hidden - 1; k > 0; --k) {
    seed = seed * 6364136223846793005ull + 1442695040888963407ull;
    std::swap(order[k], order[(seed >> 33) % (uint64_t)(k + 1)]);
  }
  reorder_hidden_units(image, order);
}

class UnitOrderTest : public testing::Test {
 protected:
  void SetUp() override { init_engine_for_tests(); }
  void TearDown() override { restore_builtin_network(); }
};

TEST_F(UnitOrderTest, ReorderingKeepsEveryEvaluation) {
  const std::vector<int> expected = evaluations_of(builtin_network_image);
  // The table must see the network at work, not only 0s.
  int nonzero = 0;
  for (int e : expected) nonzero += e != 0;
  ASSERT_GT(nonzero, (int)expected.size() / 2);

  uint16_t reversed[nn_hidden];
  for (int k = 0; k < nn_hidden; ++k) reversed[k] = (uint16_t)(nn_hidden - 1 - k);
  auto image = copy_of(builtin_network_image);
  reorder_hidden_units(image.get(), reversed);
  EXPECT_NE(std::memcmp(image.get(), &builtin_network_image, nn_image_size), 0);
  EXPECT_EQ(evaluations_of(*image), expected) << "reversed";

  for (uint64_t seed : {1u, 2u}) {
    image = copy_of(builtin_network_image);
    shuffle_units(image.get(), seed);
    EXPECT_EQ(evaluations_of(*image), expected) << "shuffle " << seed;
    put_active_units_first(image.get());
    EXPECT_EQ(evaluations_of(*image), expected) << "shuffle " << seed << ", then ordered";
  }
}

TEST_F(UnitOrderTest, MostOftenActiveUnitsComeFirstAndOrderingAgainChangesNothing) {
  static long before[nn_hidden], after[nn_hidden];
  auto image = copy_of(builtin_network_image);
  shuffle_units(image.get(), 3);
  hidden_unit_activity(image.get(), before);
  uint16_t order[nn_hidden];
  order_by_activity(image.get(), order);
  put_active_units_first(image.get());
  hidden_unit_activity(image.get(), after);
  for (int k = 0; k < nn_hidden; ++k) {
    // Each unit's activity moves with it.
    EXPECT_EQ(after[k], before[order[k]]) << "unit " << k;
    if (k > 0) {
      EXPECT_GE(after[k - 1], after[k]) << "unit " << k;
    }
  }
  // The most and the least active differ: the order means something.
  EXPECT_GT(after[0], after[nn_hidden - 1]);

  order_by_activity(image.get(), order);
  for (int k = 0; k < nn_hidden; ++k) EXPECT_EQ(order[k], k) << "unit " << k;
  auto again = copy_of(*image);
  put_active_units_first(again.get());
  EXPECT_EQ(std::memcmp(again.get(), image.get(), nn_image_size), 0);
}

void write_image(const nn_image& image, const std::string& path) {
  ASSERT_TRUE(write_file_bytes(path, &image, nn_image_size)) << path;
}

int install(const std::string& from, const std::string& to) {
  return run_quietly(VELMORA_INSTALL_NETWORK_PROGRAM, from + " " + to);
}

// The installer writes the ordered image; installing its output again, or
// the compiled-in network (installed by it), gives the same bytes.
TEST_F(UnitOrderTest, InstallerOrdersTheUnitsOnce) {
  const std::string dir = make_temp_dir();
  auto image = copy_of(builtin_network_image);
  shuffle_units(image.get(), 4);
  write_image(*image, dir + "/shuffled.nn");
  ASSERT_EQ(install(dir + "/shuffled.nn", dir + "/once.nn"), 0);
  ASSERT_EQ(install(dir + "/once.nn", dir + "/twice.nn"), 0);
  put_active_units_first(image.get());
  const std::string once = file_bytes(dir + "/once.nn");
  ASSERT_EQ(once.size(), nn_image_size);
  EXPECT_EQ(std::memcmp(once.data(), image.get(), nn_image_size), 0);
  EXPECT_EQ(file_bytes(dir + "/twice.nn"), once);

  write_image(builtin_network_image, dir + "/builtin.nn");
  ASSERT_EQ(install(dir + "/builtin.nn", dir + "/builtin_again.nn"), 0);
  EXPECT_EQ(file_bytes(dir + "/builtin_again.nn"), file_bytes(dir + "/builtin.nn"))
      << "the compiled-in network is not installed in order";
}

}  // namespace
