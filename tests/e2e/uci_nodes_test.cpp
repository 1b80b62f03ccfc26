// "go nodes" over pipes: the search answers once it has searched about the
// given number of nodes (the same answer every time, since a single-line
// search with a node limit is deterministic), with the clock, with
// MultiPV, and not at all before "stop" or "ponderhit" when it is an
// infinite or a ponder search.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "tests/e2e/uci_session_fixture.h"
#include "tests/support/engine_process.h"

namespace {

// One thinking line of a search.
struct thinking_line {
  int depth;
  long long nodes;
  bool bound;  // a fail-high or fail-low line, not a finished iteration
  std::string pv;
};

// The value after word in the line, or -1.
long long value_after(const std::vector<std::string>& words, const std::string& word) {
  for (size_t i = 0; i + 1 < words.size(); ++i)
    if (words[i] == word) return std::stoll(words[i + 1]);
  return -1;
}

std::vector<thinking_line> thinking_lines(const std::vector<std::string>& seen) {
  std::vector<thinking_line> lines;
  for (const std::string& line : seen) {
    const std::vector<std::string> words = split_words(line);
    if (words.size() < 2 || words[0] != "info" || words[1] != "depth" || value_after(words, "nodes") < 0) continue;
    thinking_line t{(int)value_after(words, "depth"), value_after(words, "nodes"), false, ""};
    const size_t pv = line.find(" pv ");
    if (pv != std::string::npos) t.pv = line.substr(pv + 4);
    t.bound = line.find("lowerbound") != std::string::npos || line.find("upperbound") != std::string::npos;
    lines.push_back(t);
  }
  return lines;
}

// The deepest iteration a search finished, by its thinking lines.
int deepest_finished(const std::vector<thinking_line>& lines) {
  int deepest = 0;
  for (const thinking_line& t : lines)
    if (!t.bound && t.depth > deepest) deepest = t.depth;
  return deepest;
}

class UciNodes : public uci_session_test {
 protected:
  // A search of a new game's position: the answer, its thinking lines in seen.
  std::string new_game_search(const std::string& position, const std::string& go, std::vector<std::string>* seen) {
    engine->send("ucinewgame");
    engine->send(position);
    return uci_go(*engine, go, seen);
  }

  // Reads thinking lines until one shows more than nodes; false when the
  // search answered first.
  bool searches_past(long long nodes) {
    std::string line;
    while (engine->read_line(line)) {
      if (line.rfind("bestmove", 0) == 0) return false;
      const std::vector<std::string> words = split_words(line);
      if (value_after(words, "nodes") > nodes) return true;
    }
    return false;
  }
};

const char* const positions[] = {
    "position startpos",
    "position fen r1bq1rk1/pp2bppp/2n1pn2/2pp4/3P4/2PBPN2/PP1N1PPP/R2QK2R w KQ - 0 8",
};

// The search finishes the iterations that fit in the limit and stops in
// the next one: a depth search of one more iteration shows that iteration
// ending past the limit. The same search again gives the same lines and answer.
TEST_F(UciNodes, StopsNearTheLimitTheSameWayEveryTime) {
  start();
  const long long limit = 5000;
  for (const char* position : positions) {
    std::vector<std::string> seen;
    const std::string answer = new_game_search(position, "go nodes 5000", &seen);
    ASSERT_EQ(answer.rfind("bestmove ", 0), 0u) << position;
    const std::vector<thinking_line> lines = thinking_lines(seen);
    ASSERT_FALSE(lines.empty()) << position;
    for (const thinking_line& t : lines) EXPECT_LE(t.nodes, limit + limit / 16) << position << " depth " << t.depth;
    const int reached = deepest_finished(lines);
    ASSERT_GE(reached, 2) << position;

    std::vector<std::string> deeper_seen;
    new_game_search(position, "go depth " + std::to_string(reached + 1), &deeper_seen);
    const std::vector<thinking_line> deeper = thinking_lines(deeper_seen);
    ASSERT_FALSE(deeper.empty()) << position;
    EXPECT_EQ(deepest_finished(deeper), reached + 1) << position;
    EXPECT_GT(deeper.back().nodes, limit) << position;

    std::vector<std::string> again_seen;
    EXPECT_EQ(new_game_search(position, "go nodes 5000", &again_seen), answer) << position;
    const std::vector<thinking_line> again = thinking_lines(again_seen);
    ASSERT_EQ(again.size(), lines.size()) << position;
    for (size_t i = 0; i < lines.size(); ++i) {
      EXPECT_EQ(again[i].depth, lines[i].depth) << position;
      EXPECT_EQ(again[i].nodes, lines[i].nodes) << position;
      EXPECT_EQ(again[i].pv, lines[i].pv) << position;
    }
  }
}

// The limit holds beside a clock and with several lines; a limit of 0 is
// none (a depth ends that search).
TEST_F(UciNodes, HoldsWithClocksAndMultiPv) {
  engine_process& e = start();
  e.send("position startpos moves e2e4");
  std::vector<std::string> seen;
  ASSERT_EQ(uci_go(e, "go wtime 600000 btime 600000 nodes 3000", &seen).rfind("bestmove ", 0), 0u);
  for (const thinking_line& t : thinking_lines(seen)) EXPECT_LE(t.nodes, 3000 + 3000 / 16) << t.depth;

  e.send("setoption name MultiPV value 3");
  seen.clear();
  ASSERT_EQ(uci_go(e, "go nodes 20000", &seen).rfind("bestmove ", 0), 0u);
  const std::vector<thinking_line> lines = thinking_lines(seen);
  ASSERT_FALSE(lines.empty());
  for (const thinking_line& t : lines) EXPECT_LE(t.nodes, 20000 + 20000 / 16) << t.depth;
  e.send("setoption name MultiPV value 1");

  seen.clear();
  ASSERT_EQ(uci_go(e, "go nodes 0 depth 3", &seen).rfind("bestmove ", 0), 0u);
  EXPECT_EQ(deepest_finished(thinking_lines(seen)), 3);
}

// "infinite" searches until "stop", and a ponder search until "ponderhit",
// whatever node limit comes with them; after the ponderhit a spent limit
// ends the search at once.
TEST_F(UciNodes, InfiniteAndPonderWaitForTheInterface) {
  engine_process& e = start();
  e.send("position startpos");
  e.send("go infinite nodes 1000");
  EXPECT_TRUE(searches_past(50000)) << "the infinite search answered by itself";
  e.send("stop");
  ASSERT_TRUE(e.read_until("bestmove"));

  e.send("position startpos moves e2e4");
  e.send("go ponder nodes 1000");
  EXPECT_TRUE(searches_past(50000)) << "the ponder search answered before its ponderhit";
  e.send("ponderhit");
  std::string line;
  ASSERT_TRUE(e.read_until("bestmove", &line));
  ASSERT_TRUE(uci_sync(e));
}

}  // namespace
