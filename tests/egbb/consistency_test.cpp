// The tables agree with the rules of chess: on every position of the 3-men
// endings and a large random sample of the 4-men ones, a won position has a
// move to a position lost one ply nearer and none to one lost sooner, a lost
// position has only moves to won positions, the longest one ply nearer, and
// a drawn one has no move to a lost position and at least one that is not
// won. En-passant rights after a two-square step are probed with the step's
// square, so the captures count as the library counts them.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "egbb/rules.h"
#include "egbb/table.h"
#include "tests/egbb/egbb_probe.h"

namespace {

constexpr int unknown = 99999;

// An answer's result (by its sign) and its distance to mate in plies.
bool is_win(int v) { return v > 0; }
bool is_loss(int v) { return v < 0; }
int plies(int v) { return 9900 - (v > 0 ? v : -v); }

// Checks one position against its moves; "" when it agrees, else why not.
std::string check(const eg_position& p) {
  const int v = egbb_probe_position(p);
  if (v == unknown) return "unknown";
  eg_move moves[eg_max_moves];
  const int n = eg_legal_moves(p, moves);
  if (n == 0) {
    const bool mated = eg_in_check(p, p.side);
    return (mated ? v == -9900 : v == 0) ? "" : "mate or stalemate misjudged";
  }
  int best_loss = -1, longest_win = -1;
  bool all_won = true;
  for (int i = 0; i < n; ++i) {
    int ep = 0;
    if (moves[i].double_push) {
      eg_move captures[4];
      if (eg_ep_captures(moves[i].child, moves[i].ep_square, captures) > 0) ep = moves[i].ep_square;
    }
    const int c = egbb_probe_position(moves[i].child, ep);
    if (c == unknown) return "a move leads to an unknown position";
    if (is_loss(c)) {
      all_won = false;
      if (best_loss < 0 || plies(c) < best_loss) best_loss = plies(c);
    } else if (is_win(c)) {
      if (plies(c) > longest_win) longest_win = plies(c);
    } else {
      all_won = false;
    }
  }
  if (is_win(v)) return best_loss >= 0 && best_loss + 1 == plies(v) ? "" : "win without the matching move";
  if (is_loss(v)) return all_won && longest_win + 1 == plies(v) ? "" : "loss with an escape or a wrong distance";
  return best_loss < 0 && !all_won ? "" : "draw with a winning move or only losing ones";
}

// Checks every position of an ending (step 1) or a sample (larger steps).
void check_ending(const char* name, uint64_t step, int* checked) {
  eg_ending e;
  ASSERT_TRUE(eg_ending_from_name(name, &e));
  eg_position p;
  int failures = 0;
  for (uint64_t index = 0; index < e.positions; index += step) {
    if (!eg_decode(e, index, &p)) continue;
    const std::string why = check(p);
    ++*checked;
    if (!why.empty() && ++failures <= 5) ADD_FAILURE() << name << " index " << index << ": " << why;
  }
  EXPECT_EQ(failures, 0) << name;
}

TEST(Consistency, ThreeMenEveryPosition) {
  egbb_load(egbb_test_dir());
  int checked = 0;
  for (const char* name : {"KQK", "KRK", "KBK", "KNK", "KPK"}) check_ending(name, 1, &checked);
  EXPECT_GT(checked, 100000);
}

TEST(Consistency, FourMenRandomSample) {
  egbb_load(egbb_test_dir(), 256 << 20);
  int checked = 0;
  // Steps prime to the index's 64-square digits spread the sample over all men.
  for (const char* name : {"KBNK", "KRKN", "KRKR", "KQKP", "KPKP"}) check_ending(name, 37, &checked);
  EXPECT_GT(checked, 200000);
}

TEST(Consistency, EveryFourMenEndingOfAFullSet) {
  const std::string dir = egbb_full_dir();
  if (dir.empty()) GTEST_SKIP() << "set VELMORA_EGBB_FULL_DIR to a directory made by velmora_egbb_generate";
  egbb_load(dir, 512 << 20);
  eg_ending all[64];
  const int n = eg_all_endings(all, 64);
  int checked = 0;
  for (int i = 0; i < n; ++i)
    if (all[i].men == 4) check_ending(all[i].name, 101, &checked);
  EXPECT_GT(checked, 1000000);
}

}  // namespace
