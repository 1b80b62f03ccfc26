// The forward pass: the scalar, SSE4.1, AVX2, AVX-VNNI and aarch64 NEON forms against a reference
// written from the arithmetic, the clipping and truncation at the edges of
// each layer, and the mirror symmetry of the network's scores.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "board/board.h"
#include "board/fen.h"
#include "board/makemove.h"
#include "board/movegen.h"
#include "runtime/settings.h"
#include "eval/evaluate.h"
#include "nn/accumulator.h"
#include "nn/forward.h"
#include "platform/cpu.h"
#include "nn/network.h"
#include "tests/support/engine_setup.h"

namespace {

// The forward pass step by step: clip, hidden layer with s / 64 truncated
// toward zero, output o / 64 truncated and scaled by 1.5625 in single
// precision.
int reference_forward(const nn_accumulator& acc, int side) {
  int x[2 * nn_hidden];
  for (int k = 0; k < nn_hidden; ++k) {
    x[k] = std::min(std::max((int)acc.v[side][k], 0), 127);
    x[nn_hidden + k] = std::min(std::max((int)acc.v[1 - side][k], 0), 127);
  }
  int o = 64 * network_image.B2;
  for (int i = 0; i < nn_layer2; ++i) {
    int s = 64 * network_image.B1[i];
    for (int k = 0; k < 2 * nn_hidden; ++k) s += x[k] * network_image.W1[i][k];
    const int h = std::min(std::max(s / 64, 0), 127);
    o += h * network_image.W2[i];
  }
  const int q = o / 64;
  return (int)((float)q * 1.5625f);
}

struct form {
  const char* name;
  int (*evaluate)(const nn_accumulator*, int);
};

const form forms[] = {
    {"scalar", nn_evaluate_scalar},
#if defined(__SSE4_1__)
    {"sse41", nn_evaluate_sse41},
#endif
#if defined(__AVX2__)
    {"avx2", nn_evaluate_avx2},
    // Run only where the processor has AVX-VNNI.
    {"avx_vnni", cpu_has_avx_vnni() ? nn_evaluate_avx_vnni : nullptr},
    {"avx512_vnni", cpu_has_avx512_vnni() ? nn_evaluate_avx512_vnni : nullptr},
#endif
#if defined(__aarch64__)
    {"neon", nn_evaluate_neon},
    // Run only where the processor has the extension (qemu -cpu max has it).
    {"neon_dotprod", cpu_has_dot_product() ? nn_evaluate_neon_dotprod : nullptr},
#endif
    {"nn_evaluate", nn_evaluate},
};

uint64_t next_random(uint64_t& state) {
  state ^= state >> 12;
  state ^= state << 25;
  state ^= state >> 27;
  return state * 0x2545F4914F6CDD1DULL;
}

// Saves the image in use and gives each test a zeroed one to shape.
class ForwardPassTest : public testing::Test {
 protected:
  static void SetUpTestSuite() { init_engine_for_tests(); }
  void SetUp() override { memset(&network_image, 0, nn_image_size); }
  void TearDown() override { restore_builtin_network(); }

  // Every form's answer; they must agree with each other and the reference.
  // The tests shape the image directly, so the by-group weights are made
  // from it first, as the loaders do.
  static int evaluate_all_forms(const nn_accumulator& acc, int side, const std::string& what) {
    prepare_forward_weights();
    const int expected = reference_forward(acc, side);
    for (const form& f : forms) {
      if (f.evaluate) {
        EXPECT_EQ(f.evaluate(&acc, side), expected) << f.name << ", " << what;
      }
    }
    return expected;
  }
};

const int16_t adversarial_lanes[] = {-32768, -5, 0, 127, 128, 300, 32767};

// Accumulators of several kinds: random 16-bit lanes, lanes drawn from the
// adversarial values, and blocks of 32 lanes that clip to zero as a whole
// between blocks of large values.
void fill_accumulator(nn_accumulator& acc, int kind, uint64_t& state) {
  const int salt = (int)(next_random(state) % 3);
  for (int half = 0; half < 2; ++half)
    for (int k = 0; k < nn_hidden; ++k) {
      int16_t& lane = acc.v[half][k];
      const uint64_t r = next_random(state);
      switch (kind) {
        case 0: lane = (int16_t)(uint16_t)(r >> 48); break;
        case 1: lane = adversarial_lanes[(r >> 40) % 7]; break;
        case 2:
          lane = ((k / 32 * 7 + half * 3 + salt) % 3 == 0) ? (int16_t)((r >> 40) % 200)
                                                           : (int16_t) - (int)((r >> 40) % 50);
          break;
        case 3: lane = 32767; break;
        default: lane = (int16_t)((int)((r >> 40) % 160) - 16); break;
      }
    }
}

// Images of several kinds: full-range random second and third layers, the
// extremes of the signed 8-bit range, and sparse weights.
void fill_image(int kind, uint64_t& state) {
  auto value = [&](int limit_low, int limit_high) {
    return (int8_t)(limit_low + (int)(next_random(state) >> 40) % (limit_high - limit_low + 1));
  };
  for (int i = 0; i < nn_layer2; ++i) {
    for (int k = 0; k < 2 * nn_hidden; ++k) {
      int8_t& w = network_image.W1[i][k];
      switch (kind) {
        case 0: w = value(-128, 127); break;
        case 1: w = (next_random(state) & 1) ? 127 : -128; break;
        case 2: w = (next_random(state) % 16 == 0) ? value(-128, 127) : 0; break;
        default: w = value(-4, 6); break;
      }
    }
    network_image.B1[i] = value(-128, 127);
    network_image.W2[i] = value(-128, 127);
  }
  network_image.B2 = value(-128, 127);
}

TEST_F(ForwardPassTest, FormsAgreeOnRandomAndAdversarialInput) {
  uint64_t state = 0xC0FFEE1234567ULL;
  nn_accumulator acc;
  for (int image_kind = 0; image_kind < 4; ++image_kind) {
    for (int trial = 0; trial < 10; ++trial) {
      fill_image(image_kind, state);
      for (int acc_kind = 0; acc_kind < 5; ++acc_kind)
        for (int side = 0; side < 2; ++side) {
          fill_accumulator(acc, acc_kind, state);
          evaluate_all_forms(acc, side,
                             "image " + std::to_string(image_kind) + " trial " + std::to_string(trial) +
                                 " accumulator " + std::to_string(acc_kind) + " side " + std::to_string(side));
        }
    }
  }
}

// Every input at 127 against every weight at one end of the range: the
// largest sums the layers can see, far from saturating the pair sums.
TEST_F(ForwardPassTest, ExtremeSumsReachTheScoreBounds) {
  nn_accumulator acc;
  for (auto& half : acc.v)
    for (auto& lane : half) lane = 32767;
  struct extreme_case {
    int8_t w1, b1, w2, b2;
    int score;
  };
  // All h = 127; o = 127 x W2 x 32 + 64 x B2.
  const extreme_case cases[] = {
      {127, 127, -128, -128, -12900},  // q = -8256
      {127, 127, 127, 127, 12798},     // o = 524256, q = 8191
      {-128, -128, 127, 127, 198},     // all h = 0: q = B2 = 127
  };
  for (const extreme_case& c : cases) {
    memset(network_image.W1, c.w1, sizeof network_image.W1);
    memset(network_image.B1, c.b1, sizeof network_image.B1);
    memset(network_image.W2, c.w2, sizeof network_image.W2);
    network_image.B2 = c.b2;
    for (int side = 0; side < 2; ++side)
      EXPECT_EQ(evaluate_all_forms(acc, side, "w1 " + std::to_string(c.w1)), c.score);
  }
}

// The pair sums of a step of the SSE4.1 and AVX2 forms (16 pairs, or two
// steps at once) are added in 16 bits only while their bounds allow: the
// same two weights on each of the first n pairs in row 0 (their negatives
// in row 1), so that the row sums reach n x (x0 w0 + x1 w1), past 32,767
// in some cases (where a sum added in 16 bits would wrap and change the
// score) and just under it in others. Each case is laid out on two kinds
// of pair: two adjacent inputs of the side to move's half (the pairs of the
// AVX-512 form), and a unit's input in each half (the pairs of the SSE4.1
// and AVX2 forms). With weights 5 and 5 a step of 16 pairs stays under the
// limit and two steps together pass it; with 64 and 64 every pair's class
// is 32, so that the classes of 32 pairs would wrap to 0 in a byte that
// added eight. With 8 and 8 at inputs 127 and 1 each pair's bound is 1,024
// and its class 2, so 32 pairs have classes adding up to 64 and a true sum
// of 32,768: one over, where the limit of 62 (or 63, which the bounds
// would also allow) keeps the two steps apart.
TEST_F(ForwardPassTest, PairSumsNearTheSixteenBitLimit) {
  struct limit_case {
    int8_t w0, w1;
    int pairs;
    int16_t x0 = 127, x1 = 127;
  };
  const limit_case cases[] = {
      {16, 16, 7},    {16, 16, 8},   {16, 16, 16},  {20, 20, 6},        {20, 20, 8},        {20, 20, 13},
      {64, 64, 4},    {64, 64, 8},   {127, 1, 8},   {127, 127, 3},      {127, 127, 9},      {-128, -128, 8},
      {-128, 127, 8}, {-40, -40, 8}, {-40, 40, 24}, {100, -100, 40},    {127, -128, 1024},  {5, 5, 32},
      {5, 5, 48},     {4, 4, 32},    {64, 64, 32},  {8, 8, 32, 127, 1}, {8, 8, 31, 127, 1}, {8, 8, 64, 1, 127},
  };
  // Unequal weights on the two rows, so that wrapped sums in both would
  // not give the same score.
  network_image.W2[0] = 3;
  network_image.W2[1] = 1;
  for (const bool unit_pairs : {false, true}) {
    for (const limit_case& c : cases) {
      if (unit_pairs && c.pairs > nn_hidden) continue;
      memset(network_image.W1, 0, sizeof network_image.W1);
      nn_accumulator acc;
      memset(&acc, 0, sizeof acc);
      for (int p = 0; p < c.pairs; ++p) {
        // The two inputs' columns: the side to move's half first.
        const int columns[2] = {unit_pairs ? p : 2 * p, unit_pairs ? nn_hidden + p : 2 * p + 1};
        const int8_t w[2] = {c.w0, c.w1};
        const int16_t x[2] = {c.x0, c.x1};
        for (int j = 0; j < 2; ++j) {
          acc.v[columns[j] / nn_hidden][columns[j] % nn_hidden] = x[j];
          // Row 0 with the case's weights, row 1 with their negatives.
          network_image.W1[0][columns[j]] = w[j];
          network_image.W1[1][columns[j]] = (int8_t)(w[j] == -128 ? 127 : -w[j]);
        }
      }
      const std::string what = std::string(unit_pairs ? "unit" : "adjacent") + " pairs, w " + std::to_string(c.w0) +
                               ", " + std::to_string(c.w1) + " at x " + std::to_string(c.x0) + ", " +
                               std::to_string(c.x1) + " on " + std::to_string(c.pairs) + " pairs";
      evaluate_all_forms(acc, 0, what);
    }
  }
}

TEST_F(ForwardPassTest, AllZeroImageScoresZero) {
  uint64_t state = 77;
  nn_accumulator acc;
  for (int kind = 0; kind < 5; ++kind) {
    fill_accumulator(acc, kind, state);
    EXPECT_EQ(evaluate_all_forms(acc, 0, "kind " + std::to_string(kind)), 0);
    EXPECT_EQ(evaluate_all_forms(acc, 1, "kind " + std::to_string(kind)), 0);
  }
}

// One hidden unit that passes its input through: W1 = 64 on a single input
// makes s = 64 x x, so h = x, and W2 = 64 makes q = h. The score is then
// x x 25 / 16, which tells every x in 0..127 apart.
TEST_F(ForwardPassTest, InputsAreClippedAndOrderedBySide) {
  struct clip_case {
    int16_t lane;
    int x;
  };
  const clip_case cases[] = {{-32768, 0}, {-5, 0},    {-1, 0},    {0, 0},     {1, 1},
                             {5, 5},      {127, 127}, {128, 127}, {300, 127}, {32767, 127}};
  network_image.W2[0] = 64;
  for (const clip_case& c : cases) {
    for (int side = 0; side < 2; ++side) {
      for (int column : {3, nn_hidden + 700}) {
        // Column < 1024 reads the side to move's half, the rest the other.
        const int half = column < nn_hidden ? side : 1 - side;
        const int lane = column % nn_hidden;
        memset(network_image.W1, 0, sizeof network_image.W1);
        network_image.W1[0][column] = 64;
        nn_accumulator acc;
        memset(&acc, 0, sizeof acc);
        acc.v[half][lane] = c.lane;
        acc.v[1 - half][lane] = 100;  // the same lane of the other half is not read
        const std::string what =
            "lane " + std::to_string(c.lane) + " side " + std::to_string(side) + " column " + std::to_string(column);
        EXPECT_EQ(evaluate_all_forms(acc, side, what), c.x * 25 / 16) << what;
      }
    }
  }
}

// s = 64 x B1 + x x W1 with one input x; the output passes h on as above.
TEST_F(ForwardPassTest, HiddenSumIsTruncatedThenClamped) {
  struct hidden_case {
    int8_t b1;
    int16_t x;
    int8_t w1;
    int s;
    int h;
  };
  const hidden_case cases[] = {
      {-1, 0, 0, -64, 0},          {-1, 1, 1, -63, 0},          {-1, 63, 1, -1, 0},       {0, 0, 0, 0, 0},
      {0, 63, 1, 63, 0},           {0, 64, 1, 64, 1},           {0, 127, 1, 127, 1},      {1, 127, -1, -63, 0},
      {127, 0, 0, 8128, 127},      {127, 63, 1, 8191, 127},     {126, 127, 1, 8191, 127}, {126, 63, 1, 8127, 126},
      {-128, 127, 127, 7937, 124}, {127, 127, 127, 24257, 127},
  };
  network_image.W2[0] = 64;
  for (const hidden_case& c : cases) {
    ASSERT_EQ(64 * c.b1 + c.x * c.w1, c.s);
    memset(network_image.W1, 0, sizeof network_image.W1);
    network_image.W1[0][0] = c.w1;
    network_image.B1[0] = c.b1;
    nn_accumulator acc;
    memset(&acc, 0, sizeof acc);
    acc.v[0][0] = c.x;
    EXPECT_EQ(evaluate_all_forms(acc, 0, "s " + std::to_string(c.s)), c.h * 25 / 16) << "s " << c.s;
  }
}

// Row sums past 16 bits, with a bias that would carry them across the
// other end of 16 bits were it added without saturating (or after the sum
// had wrapped): n inputs at 127, each with weight w in row 0, give
// s = 64 x B1 + 16,129 n w, and the hidden unit must still be 0 or 127 by
// the sign of s. The output passes h on as above.
TEST_F(ForwardPassTest, RowSumsBeyondSixteenBitsKeepTheirSide) {
  struct wide_case {
    int inputs;
    int8_t w1, b1;
    int h;
  };
  const wide_case cases[] = {
      {2, 127, 127, 127},   // 32,258 + 8,128
      {2, -127, -128, 0},   // -32,258 - 8,192
      {2, -127, 127, 0},    // -32,258 + 8,128
      {3, 127, -128, 127},  // 48,387 - 8,192
      {3, -127, 127, 0},    // -48,387 + 8,128
      {1, 127, -128, 124},  // 16,129 - 8,192 = 7,937
  };
  network_image.W2[0] = 64;
  for (const wide_case& c : cases) {
    memset(network_image.W1, 0, sizeof network_image.W1);
    network_image.B1[0] = c.b1;
    nn_accumulator acc;
    memset(&acc, 0, sizeof acc);
    for (int k = 0; k < c.inputs; ++k) {
      // Inputs of the side to move's half and of the other, in units of
      // different 32-unit blocks.
      const int column = k % 2 == 0 ? 40 * k : nn_hidden + 40 * k;
      acc.v[column / nn_hidden][column % nn_hidden] = 127;
      network_image.W1[0][column] = c.w1;
    }
    const std::string what =
        std::to_string(c.inputs) + " inputs, w " + std::to_string(c.w1) + ", b1 " + std::to_string(c.b1);
    EXPECT_EQ(evaluate_all_forms(acc, 0, what), c.h * 25 / 16) << what;
  }
}

// o = 64 x B2 + W2 with a single hidden unit at h = 1.
TEST_F(ForwardPassTest, OutputIsTruncatedThenScaled) {
  struct output_case {
    int8_t b2, w2;
    int o;
    int score;
  };
  const output_case cases[] = {
      {-1, -1, -65, -1},  {-1, 0, -64, -1},    {-1, 1, -63, 0},           {0, -1, -1, 0},        {0, 63, 63, 0},
      {1, 63, 127, 1},    {16, 0, 1024, 25},   {7, 0, 448, 10},           {-3, 0, -192, -4},     {-3, -63, -255, -4},
      {64, 0, 4096, 100}, {100, 0, 6400, 156}, {-128, -128, -8320, -203}, {127, 127, 8255, 200},
  };
  network_image.W1[0][0] = 64;  // h0 = x = 1
  nn_accumulator acc;
  memset(&acc, 0, sizeof acc);
  acc.v[1][0] = 1;
  for (const output_case& c : cases) {
    ASSERT_EQ(64 * c.b2 + c.w2, c.o);
    network_image.B2 = c.b2;
    network_image.W2[0] = c.w2;
    EXPECT_EQ(evaluate_all_forms(acc, 1, "o " + std::to_string(c.o)), c.score) << "o " << c.o;
  }
}

// The forms read the caller's buffer without assuming the type's alignment.
TEST_F(ForwardPassTest, UnalignedAccumulatorGivesTheSameScore) {
  uint64_t state = 4242;
  fill_image(0, state);
  prepare_forward_weights();
  nn_accumulator acc;
  fill_accumulator(acc, 4, state);
  const int expected = reference_forward(acc, 0);
  alignas(64) unsigned char storage[sizeof(nn_accumulator) + 64];
  for (size_t offset : {1u, 2u, 15u, 30u, 47u}) {
    memcpy(storage + offset, &acc, sizeof acc);
    const nn_accumulator* moved = reinterpret_cast<const nn_accumulator*>(storage + offset);
    for (const form& f : forms) {
      if (f.evaluate) {
        EXPECT_EQ(f.evaluate(moved, 0), expected) << f.name << " offset " << offset;
      }
    }
  }
}

// The forms read their own by-group copy of the second layer, so each
// loader must make it again: an image loaded after another is scored with
// its own weights, from memory and from a file alike.
TEST_F(ForwardPassTest, LoadedImageReplacesTheWeightsEveryFormReads) {
  uint64_t state = 0x5EED;
  nn_accumulator acc;
  fill_accumulator(acc, 4, state);
  const std::string path = testing::TempDir() + "forward_test_image.nn";
  for (int image_kind : {0, 3}) {
    fill_image(image_kind, state);
    std::vector<unsigned char> bytes(nn_image_size);
    memcpy(bytes.data(), &network_image, nn_image_size);
    memset(&network_image, 0, nn_image_size);
    prepare_forward_weights();  // the copy of an all-zero image, now stale
    FILE* file = fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(fwrite(bytes.data(), 1, bytes.size(), file), bytes.size());
    fclose(file);
    for (int from_file = 0; from_file < 2; ++from_file) {
      testing::internal::CaptureStdout();
      ASSERT_EQ(from_file ? nn_load(path.c_str()) : nn_load_from_memory(bytes.data(), bytes.size()), 0);
      testing::internal::GetCapturedStdout();
      const int expected = reference_forward(acc, 1);
      for (const form& f : forms) {
        if (f.evaluate) {
          EXPECT_EQ(f.evaluate(&acc, 1), expected) << f.name << (from_file ? " file" : " memory");
        }
      }
      // Cleared for the other loader, so that its own load must fill it.
      memset(&network_image, 0, nn_image_size);
      prepare_forward_weights();
    }
  }
  remove(path.c_str());
}

// ---------------------------------------------------------------------------
// Mirror symmetry on real positions with the compiled-in network.

// The FEN of the colour-swapped vertical mirror: ranks in reverse order with
// the case of every piece swapped, the other side to move, castling rights
// and en-passant square mirrored.
std::string mirrored_fen(const std::string& fen) {
  std::string placement, side, castling, ep, rest;
  {
    size_t a = fen.find(' '), b = fen.find(' ', a + 1), c = fen.find(' ', b + 1), d = fen.find(' ', c + 1);
    placement = fen.substr(0, a);
    side = fen.substr(a + 1, b - a - 1);
    castling = fen.substr(b + 1, c - b - 1);
    ep = fen.substr(c + 1, d - c - 1);
    rest = fen.substr(d + 1);
  }
  std::vector<std::string> ranks;
  size_t start = 0;
  for (size_t slash; (slash = placement.find('/', start)) != std::string::npos; start = slash + 1)
    ranks.push_back(placement.substr(start, slash - start));
  ranks.push_back(placement.substr(start));
  std::string out;
  for (size_t r = ranks.size(); r-- > 0;) {
    for (char ch : ranks[r]) out += isupper((unsigned char)ch) ? (char)tolower(ch) : (char)toupper(ch);
    if (r > 0) out += '/';
  }
  out += side == "w" ? " b " : " w ";
  std::string rights;
  for (char want : std::string("KQkq")) {
    const char source = isupper((unsigned char)want) ? (char)tolower(want) : (char)toupper(want);
    if (castling.find(source) != std::string::npos) rights += want;
  }
  out += rights.empty() ? "-" : rights;
  out += ' ';
  out += ep == "-" ? "-" : std::string(1, ep[0]) + (char)('1' + '8' - ep[1]);
  return out + " " + rest;
}

TEST(MirroredPositions, MirrorFenIsItsOwnInverse) {
  const std::string fen = "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K1R1 b Qkq e3 0 1";
  EXPECT_EQ(mirrored_fen(fen), "r3k1r1/pppbbppp/2n2q1P/1P2p3/3pn3/BN2PNP1/P1PPQPB1/R3K2R w KQq e6 0 1");
  EXPECT_EQ(mirrored_fen(mirrored_fen(fen)), fen);
}

// A position and its mirror with the other side to move have accumulators
// with the two halves exchanged, so the network gives both the same score.
TEST(MirroredPositions, NetworkScoresAgree) {
  init_engine_for_tests();
  restore_builtin_network();
  // UCI set-ups leave the hash tables alone, which keeps the many set-ups
  // below cheap.
  struct protocol_guard {
    int saved = protocol_mode;
    ~protocol_guard() { protocol_mode = saved; }
  } guard;
  protocol_mode = 2;
  const char* const starts[] = {
      start_position_fen,
      "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
      "rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3",
      "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
      "n1n5/PPPk4/8/8/8/8/4Kppp/5N1N b - - 0 1",
  };
  uint64_t state = 0xABCDEF12345ULL;
  std::vector<std::string> positions;
  for (const char* fen : starts) {
    for (int game = 0; game < 12; ++game) {
      setup_fen(fen);
      for (int move_number = 0; move_number < 30; ++move_number) {
        positions.push_back(current_fen());
        generate_moves();
        std::vector<packed_move> moves;
        for (int i = ply_move_start[ply]; i < ply_move_start[ply + 1]; ++i) moves.push_back(move_stack[i].move);
        bool moved = false;
        for (size_t tries = 0; tries < moves.size() && !moved; ++tries)
          moved = apply_move(moves[next_random(state) % moves.size()]) == 1;
        if (!moved) break;
      }
    }
  }
  ASSERT_GT(positions.size(), 1000u);

  int distinct_nonzero = 0, last = 0;
  for (const std::string& fen : positions) {
    setup_fen(fen.c_str());
    const nn_accumulator original = *current_accumulator;
    const int score = evaluate_network();
    const std::string mirror = mirrored_fen(fen);
    setup_fen(mirror.c_str());
    EXPECT_EQ(memcmp(original.v[0], current_accumulator->v[1], sizeof original.v[0]), 0) << fen;
    EXPECT_EQ(memcmp(original.v[1], current_accumulator->v[0], sizeof original.v[1]), 0) << fen;
    ASSERT_EQ(evaluate_network(), score) << fen << " against " << mirror;
    if (score != 0 && score != last) ++distinct_nonzero;
    last = score;
  }
  // The network tells the positions apart; equal scores are no accident.
  EXPECT_GT(distinct_nonzero, 100);
}

}  // namespace
