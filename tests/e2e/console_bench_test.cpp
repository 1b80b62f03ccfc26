// The console "bench": its report, and the limits it gives back.
//
// The full bench searches five positions to depth 20, which takes many
// minutes; its node total is the engine's bench signature and is measured
// outside the test suite. Here the bench runs in this process with the
// same code: the driver cuts every search to the strength depth limit,
// which it applies in the UCI mode only, so setting that mode and a limit
// of 3 shortens the searches without touching run_bench.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "board/fen.h"
#include "front/bench.h"
#include "runtime/settings.h"
#include "nn/network.h"
#include "search/driver.h"
#include "search/strength.h"
#include "tests/e2e/console_session.h"
#include "tests/support/engine_setup.h"

namespace {

std::vector<std::string> split_lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) lines.push_back(line);
  return lines;
}

TEST(ConsoleBench, FiveBlocksAndAResultThenTheLimitsComeBack) {
  init_engine_for_tests();
  const int saved_mode = protocol_mode;
  protocol_mode = 2;
  strength_depth_limit = 3;
  weakness = 0;
  time_budget_ms = 1234;
  max_search_depth = 77;
  testing::internal::CaptureStdout();
  run_bench();
  const std::vector<std::string> lines = split_lines(testing::internal::GetCapturedStdout());
  strength_depth_limit = 0;
  protocol_mode = saved_mode;

  EXPECT_EQ(time_budget_ms, 1234);
  EXPECT_EQ(max_search_depth, 77);
  // The last bench position stays on the board.
  char fen[128];
  position_to_fen(fen);
  EXPECT_EQ(std::string(fen).rfind(bench_positions[4], 0), 0u) << fen;

  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[0], "=== BENCH START ===");
  EXPECT_EQ(lines[1], "");
  size_t i = 2;
  unsigned long long node_sum = 0, time_sum = 0;
  for (int n = 1; n <= 5; ++n) {
    ASSERT_LT(i, lines.size());
    EXPECT_EQ(lines[i], "Position " + std::to_string(n) + ":");
    ++i;
    int deepest = 0;
    while (i < lines.size() && lines[i].rfind("info ", 0) == 0) {
      int depth = 0;
      if (std::sscanf(lines[i].c_str(), "info depth %d", &depth) == 1 && depth > deepest) deepest = depth;
      ++i;
    }
    EXPECT_EQ(deepest, 3) << "position " << n;
    ASSERT_LE(i + 4, lines.size());
    unsigned long long ms = 0, nodes = 0, nps = 0;
    ASSERT_EQ(std::sscanf(lines[i].c_str(), "  Time: %llu ms", &ms), 1) << lines[i];
    ASSERT_EQ(std::sscanf(lines[i + 1].c_str(), "  Nodes: %llu", &nodes), 1) << lines[i + 1];
    ASSERT_EQ(std::sscanf(lines[i + 2].c_str(), "  NPS: %llu", &nps), 1) << lines[i + 2];
    EXPECT_EQ(lines[i + 3], "");
    EXPECT_GT(nodes, 0u);
    // A search under 1 ms shows a speed of 0 instead of dividing by it.
    EXPECT_EQ(nps, ms ? (unsigned long long)(1000.0 * (double)nodes / (double)ms) : 0ull);
    node_sum += nodes;
    time_sum += ms;
    i += 4;
  }
  ASSERT_EQ(lines.size(), i + 5);
  EXPECT_EQ(lines[i], "=== BENCH RESULT ===");
  EXPECT_EQ(lines[i + 1], "Total time: " + std::to_string(time_sum) + " ms");
  EXPECT_EQ(lines[i + 2], "Total nodes: " + std::to_string(node_sum));
  EXPECT_EQ(lines[i + 3], "Total NPS: " + std::to_string(time_sum ? node_sum * 1000 / time_sum : 0));
  EXPECT_EQ(lines[i + 4], "");
}

// The test suite, shortened the same way to depth 1: 25 positions, each
// shown before its search, then the limits come back and the last test
// position stays on the board.
TEST(ConsoleTestSuite, ShowsEachPositionBeforeItsSearchThenTheLimitsComeBack) {
  init_engine_for_tests();
  const int saved_mode = protocol_mode;
  protocol_mode = 2;
  strength_depth_limit = 1;
  weakness = 0;
  time_budget_ms = 1234;
  max_search_depth = 77;
  testing::internal::CaptureStdout();
  run_test_suite();
  const std::vector<std::string> lines = split_lines(testing::internal::GetCapturedStdout());
  strength_depth_limit = 0;
  protocol_mode = saved_mode;

  EXPECT_EQ(time_budget_ms, 1234);
  EXPECT_EQ(max_search_depth, 77);
  char fen[128];
  position_to_fen(fen);
  EXPECT_EQ(std::string(fen).rfind(test_positions[24], 0), 0u) << fen;
  // Each block: the board picture (its side line names the side of the FEN),
  // the search's lines, an empty line.
  int boards = 0;
  bool searched_since_board = true;
  for (const auto& line : lines) {
    if (line.rfind("side: ", 0) == 0) {
      ASSERT_LT(boards, 25);
      EXPECT_TRUE(searched_since_board) << "board " << boards;
      const char side = std::string(test_positions[boards]).find(" w ") != std::string::npos ? 'w' : 'b';
      EXPECT_EQ(line, std::string("side: ") + side) << "position " << boards + 1;
      ++boards;
      searched_since_board = false;
    } else if (line.rfind("info depth 1 ", 0) == 0) {
      searched_since_board = true;
    }
  }
  EXPECT_EQ(boards, 25);
  EXPECT_TRUE(searched_since_board);
}

// FNV-1a over the compiled-in network image: names the network the bench
// signature below was recorded with.
uint64_t network_checksum() {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(&builtin_network_image);
  uint64_t h = 0xcbf29ce484222325ULL;
  for (size_t i = 0; i < nn_image_size; ++i) h = (h ^ p[i]) * 0x100000001b3ULL;
  return h;
}

// The whole bench as the program runs it, with the default settings: five
// positions searched to depth 20, and the node total, the engine's bench
// signature. The total depends on the search and on the compiled-in
// network; when either changes, the figure (and the checksum of the network
// it was recorded with) is recorded anew, together with the search
// signatures of the search tests. It takes about a minute with the trained
// network and far longer with the untrained placeholder or under the
// sanitizers, where it is left out.
TEST(ConsoleBench, FullBenchAtDepth20GivesTheSignature) {
#if defined(VELMORA_SANITIZED) || !VELMORA_NETWORK_TRAINED
  GTEST_SKIP() << "the depth-20 bench runs only in a plain build with the trained network";
#else
  const uint64_t recorded_network = 0xe17bfca9b2d08ff0ULL, recorded_nodes = 19019139;
  // The driver may close a search with one more row numbered one past the
  // depth limit.
  auto expect_depth_20 = [](int deepest, int position) {
    EXPECT_GE(deepest, 20) << "position " << position;
    EXPECT_LE(deepest, 21) << "position " << position;
  };
  engine_process engine({}, make_temp_dir());
  engine.write("console\nbench\nquit\n");
  engine.close_input();
  const console_transcript t = split_console_output(engine.read_all(1800));
  EXPECT_EQ(engine.wait_exit(60), 0);
  ASSERT_GE(t.replies.size(), 2u);
  const auto& bench = t.replies[0];
  ASSERT_GE(bench.size(), 2u);
  EXPECT_EQ(bench[0], "=== BENCH START ===");
  unsigned long long node_sum = 0, total = 0;
  int positions = 0, deepest = 0, result_blocks = 0;
  for (const auto& line : bench) {
    unsigned long long n = 0;
    int depth = 0;
    if (line.rfind("Position ", 0) == 0) {
      ++positions;
      EXPECT_EQ(line, "Position " + std::to_string(positions) + ":");
      if (positions > 1) expect_depth_20(deepest, positions - 1);
      deepest = 0;
    } else if (std::sscanf(line.c_str(), "  Nodes: %llu", &n) == 1) {
      node_sum += n;
    } else if (std::sscanf(line.c_str(), "Total nodes: %llu", &n) == 1) {
      total = n;
    } else if (line == "=== BENCH RESULT ===") {
      ++result_blocks;
    } else if (std::sscanf(line.c_str(), "%d", &depth) == 1 && depth > deepest) {
      deepest = depth;
    }
  }
  expect_depth_20(deepest, 5);
  EXPECT_EQ(positions, 5);
  EXPECT_EQ(result_blocks, 1);
  EXPECT_EQ(total, node_sum);
  std::printf("bench signature, depth 20: %llu nodes\n", total);
  EXPECT_EQ(network_checksum(), recorded_network)
      << std::hex << "the compiled-in network is not the one the bench signature was recorded with; record checksum 0x"
      << network_checksum() << std::dec << " and the new figure " << total;
  EXPECT_EQ(total, recorded_nodes);
#endif
}

// The real command: "bench" starts with its banner and the first position's
// search in the console form. The program is ended once the first rows are
// there (the full depth takes minutes).
TEST(ConsoleBench, TheCommandStartsTheFirstPositionsSearch) {
  engine_process engine({"hash", "8"}, make_temp_dir());
  engine.send("console");
  engine.send("bench");
  std::vector<std::string> seen;
  ASSERT_TRUE(engine.read_until("velmora> === BENCH START ===", nullptr, &seen));
  std::string line;
  ASSERT_TRUE(engine.read_line(line));
  EXPECT_EQ(line, "");
  ASSERT_TRUE(engine.read_line(line));
  EXPECT_EQ(line, "Position 1:");
  ASSERT_TRUE(engine.read_line(line));
  EXPECT_EQ(line, "ply      nodes  score  pv");
  ASSERT_TRUE(engine.read_line(line));
  int depth = 0;
  EXPECT_EQ(std::sscanf(line.c_str(), "%d", &depth), 1) << line;
  EXPECT_EQ(depth, 1);
}

}  // namespace
