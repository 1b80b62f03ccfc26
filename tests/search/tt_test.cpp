// Store and probe rules of the transposition table: slot choice, replacement
// inside the groups, probe order, depth and mate-score handling.
#include <gtest/gtest.h>

#include <cstring>

#include "board/board.h"
#include "runtime/settings.h"
#include "search/tt.h"

namespace {

// High half 0x12340001, low half 0x12340003: bucket (low ^ high) = 2.
constexpr uint64_t test_key = 0x1234000112340003ULL;
constexpr uint32_t test_check = 0x12340001u;
constexpr uint32_t test_bucket = 2;

// Every test works on one bucket of a cleared table, under a fixed key, at ply 0 and with search
// counter 5. The table is shared global state: if one already exists it is reused and its contents
// are wiped, otherwise the fixture allocates a table of its own and frees it again.
class TranspositionTable : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_key = hash_key;
    saved_ply = ply;
    saved_counter = search_counter;
    if (tt == nullptr) {
      saved_hash_mb = hash_size_mb;
      // The size must be set before size_hash_tables(), and the tables sized before they are
      // allocated. saved_hash_mb is filled on this path alone, which is why TearDown restores it
      // only when own_tables is set.
      hash_size_mb = 8;
      size_hash_tables();
      allocate_hash_tables();
      own_tables = true;
    }
    memset(tt, 0, (size_t)tt_bucket_count * sizeof(tt_bucket));
    hash_key = test_key;
    ply = 0;
    search_counter = 5;
  }
  void TearDown() override {
    hash_key = saved_key;
    ply = saved_ply;
    search_counter = saved_counter;
    if (own_tables) {
      free_hash_tables();
      hash_size_mb = saved_hash_mb;
    }
  }

  // Fixed to the bucket of test_key. A test that changes hash_key must choose one that still leads
  // to bucket 2, or it will look at the wrong slots.
  tt_entry& slot(int i) { return tt[test_bucket].slot[i]; }

  // Fills a slot as an earlier store would have left it.
  void put(int i, uint32_t check, int age, int depth, int score = 0, packed_move move = 0, int bound = bound_exact) {
    tt_entry& e = slot(i);
    e.check = check;
    e.age = (int16_t)age;
    // The narrowing casts match the entry's small fields, so a depth outside -128 to 127 would not
    // survive.
    e.depth = (int8_t)depth;
    e.score = (int16_t)score;
    e.move = move;
    e.bound = (uint8_t)bound;
  }

  // Index of the only slot of the bucket holding `move`, -1 if none or many.
  int slot_with_move(packed_move move) {
    int found = -1;
    for (int i = 0; i < 8; ++i) {
      if (slot(i).move != move) continue;
      // A second match counts as failure, so a store that wrote two slots is noticed. The move
      // searched for must be nonzero and differ from the fillers, because cleared slots hold move
      // 0.
      if (found != -1) return -1;
      found = i;
    }
    return found;
  }

  uint64_t saved_key = 0;
  int saved_ply = 0;
  int saved_counter = 0;
  int saved_hash_mb = 0;
  bool own_tables = false;
};

// The tests compare this word as a whole and never as a move on a board; it differs from the small
// filler moves such as 0x99.
constexpr packed_move new_move = 0x00102030u;
constexpr uint32_t other_check = 0x0badf00du;

TEST_F(TranspositionTable, BucketIsLowHalfXorHighHalfAndCheckIsHighHalf) {
  tt_store(bound_lower, 5, 4, 37, new_move);
  const tt_entry& e = slot(0);
  EXPECT_EQ(e.check, test_check);
  EXPECT_EQ(e.move, new_move);
  EXPECT_EQ(e.bound, bound_lower);
  EXPECT_EQ(e.depth, 4);
  EXPECT_EQ(e.age, 5);
  EXPECT_EQ(e.score, 37);
  // Looks at slot 0 of every other bucket, the slot a main store takes first in a cleared table.
  for (uint32_t b = 0; b < tt_bucket_count; ++b) {
    if (b == test_bucket) continue;
    ASSERT_EQ(tt[b].slot[0].check, 0u) << "bucket " << b;
  }
}

// Checks the start of the table; later buckets share the alignment as long as the bucket size is a
// multiple of 64.
TEST_F(TranspositionTable, BucketsAreAlignedToCacheLines) { EXPECT_EQ((uintptr_t)tt % 64, 0u); }

TEST_F(TranspositionTable, MainSlotTakenUnlessSamePositionIsNewer) {
  struct Case {
    const char* what;
    uint32_t slot0_check;
    int slot0_age;
    int slot0_depth;
    int new_depth;
    int expected_slot;
    int expected_depth;
  };
  // Slot 0 is given up unless it holds the same position with a greater age than the store's 5;
  // its depth plays no part, so even depth 20 is overwritten by 5. A store turned away goes to
  // slot 1, where a depth above 8 is lowered by 8: 10 becomes 2 and 9 becomes 1, but 8 stays 8.
  const Case cases[] = {
      {"empty bucket", 0, 0, 0, 5, 0, 5},
      {"same position, smaller age, deeper", test_check, 4, 20, 5, 0, 5},
      {"same position, equal age, deeper", test_check, 5, 20, 5, 0, 5},
      {"other position, greater age", other_check, 9, 20, 5, 0, 5},
      {"same position, greater age, depth 10", test_check, 6, 1, 10, 1, 2},
      {"same position, greater age, depth 9", test_check, 6, 1, 9, 1, 1},
      {"same position, greater age, depth 8", test_check, 6, 1, 8, 1, 8},
      {"same position, greater age, depth 1", test_check, 6, 1, 1, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    memset(&tt[test_bucket], 0, sizeof(tt_bucket));
    put(0, c.slot0_check, c.slot0_age, c.slot0_depth, 0, 0x99u);
    tt_store(bound_exact, 5, c.new_depth, 11, new_move);
    ASSERT_EQ(slot_with_move(new_move), c.expected_slot);
    EXPECT_EQ(slot(c.expected_slot).depth, c.expected_depth);
    EXPECT_EQ(slot(c.expected_slot).check, test_check);
    if (c.expected_slot == 1) {
      EXPECT_EQ(slot(0).move, 0x99u);
    }
  }
}

TEST_F(TranspositionTable, BothMainSlotsNewerSendsStoreToOverflow) {
  // Age 7 is greater than the store's 5 in both main slots, so neither may be taken. Among slots 4
  // to 7, all of age 5, slot 4 has the smallest depth. Its new depth stays 12, where slot 1 would
  // have recorded 4.
  put(0, test_check, 7, 3);
  put(1, test_check, 7, 3);
  put(4, test_check, 5, 2, 0, 0x44u);
  put(5, other_check, 5, 9, 0, 0x55u);
  put(6, other_check, 5, 9, 0, 0x66u);
  put(7, other_check, 5, 9, 0, 0x77u);
  tt_store(bound_exact, 5, 12, 0, new_move);
  EXPECT_EQ(slot_with_move(new_move), 4);
  EXPECT_EQ(slot(4).depth, 12) << "overflow slots keep the depth unchanged";
  EXPECT_EQ(slot(0).check, test_check);
  EXPECT_EQ(slot(1).check, test_check);
}

// Replacement inside the overflow group (slots 4-7), search_counter = 5.
TEST_F(TranspositionTable, OverflowGroupRule) {
  struct Slot {
    uint32_t check;
    int age;
    int depth;
  };
  struct Case {
    const char* what;
    Slot group[4];
    int expected_slot;
  };
  const uint32_t x = other_check;
  // The candidate starts as slot 4 and is compared with slots 5, 6 and 7 in turn. A later slot
  // takes over if it is empty, if it is stale while the candidate is current, or if both have the
  // same age and it is strictly shallower. With ages 3, 2, 1 and 4 none of these holds, so slot 4
  // is replaced despite its depth of 30.
  const Case cases[] = {
      {"all empty: each later empty slot replaces the candidate", {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}}, 7},
      {"an empty first slot stays candidate", {{0, 0, 0}, {x, 5, 3}, {x, 5, 3}, {x, 5, 3}}, 4},
      {"one empty later slot", {{x, 5, 1}, {x, 5, 1}, {0, 0, 0}, {x, 5, 1}}, 6},
      {"all current: smallest depth", {{x, 5, 5}, {x, 5, 3}, {x, 5, 4}, {x, 5, 6}}, 5},
      {"all current: earliest of equal smallest", {{x, 5, 5}, {x, 5, 2}, {x, 5, 7}, {x, 5, 2}}, 5},
      {"stale entry beats current ones", {{x, 5, 1}, {x, 5, 1}, {x, 4, 30}, {x, 5, 1}}, 6},
      {"stale candidate is kept against current later slots", {{x, 3, 30}, {x, 5, 1}, {x, 5, 1}, {x, 5, 1}}, 4},
      {"stale entries of different ages are not compared by depth", {{x, 3, 30}, {x, 2, 1}, {x, 1, 1}, {x, 4, 1}}, 4},
      {"stale entries of equal age: smallest depth", {{x, 3, 30}, {x, 3, 10}, {x, 3, 20}, {x, 3, 10}}, 5},
      {"depth compared signed", {{x, 5, 1}, {x, 5, -100}, {x, 5, 100}, {x, 5, 2}}, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    memset(&tt[test_bucket], 0, sizeof(tt_bucket));
    // Age 9 in both main slots forces the store into the overflow group, whatever that group
    // holds.
    put(0, test_check, 9, 3);
    put(1, test_check, 9, 3);
    for (int i = 0; i < 4; ++i) put(4 + i, c.group[i].check, c.group[i].age, c.group[i].depth, 0, 0x100u + i);
    tt_store(bound_upper, 5, 6, 0, new_move);
    ASSERT_EQ(slot_with_move(new_move), c.expected_slot);
    EXPECT_EQ(slot(c.expected_slot).depth, 6);
    EXPECT_EQ(slot(c.expected_slot).bound, bound_upper);
  }
}

// Quiescence stores (depth 0 or less) use slots 2 and 3 only.
TEST_F(TranspositionTable, QuiescenceGroupRule) {
  struct Case {
    const char* what;
    uint32_t check2;
    int age2, depth2;
    uint32_t check3;
    int age3, depth3;
    int new_depth;
    int expected_slot;
  };
  const uint32_t x = other_check;
  // Slot 3 is taken when it is empty, stale or strictly shallower than slot 2; otherwise slot 2
  // is. Equal depths therefore go to slot 2, and so does a current slot 3 of depth 0 beside an
  // empty slot 2, whose depth is 0 as well.
  const Case cases[] = {
      {"empty bucket goes to slot 3", 0, 0, 0, 0, 0, 0, 0, 3},
      {"slot 3 empty, slot 2 occupied", x, 5, 0, 0, 0, 0, -1, 3},
      {"slot 3 occupied, slot 2 empty", 0, 0, 0, x, 5, 0, 0, 2},
      {"slot 3 stale, slot 2 current", x, 5, 0, x, 4, 0, 0, 3},
      {"both current, slot 3 shallower", x, 5, 0, x, 5, -1, 0, 3},
      {"both current, slot 2 shallower", x, 5, -1, x, 5, 0, 0, 2},
      {"both current, equal depth", x, 5, 0, x, 5, 0, -1, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    memset(&tt[test_bucket], 0, sizeof(tt_bucket));
    put(2, c.check2, c.age2, c.depth2, 0, 0x22u);
    put(3, c.check3, c.age3, c.depth3, 0, 0x33u);
    tt_store(bound_lower, 5, c.new_depth, 0, new_move);
    ASSERT_EQ(slot_with_move(new_move), c.expected_slot);
    EXPECT_EQ(slot(c.expected_slot).depth, c.new_depth);
    // Both main and overflow slots must stay untouched, whichever of the two quiescence slots was
    // chosen.
    for (int i : {0, 1, 4, 5, 6, 7}) EXPECT_EQ(slot(i).check, 0u) << "slot " << i;
  }
}

TEST_F(TranspositionTable, QuiescenceStoreLeavesMainSlotsAlone) {
  // This entry has age 1, so a store of depth 1 or more would have replaced it. Depth 0 already
  // belongs to the quiescence group.
  put(0, test_check, 1, 7, 0, 0x11u);
  tt_store(bound_exact, 5, 0, 0, new_move);
  EXPECT_EQ(slot(0).move, 0x11u);
  EXPECT_EQ(slot_with_move(new_move), 3);
}

TEST_F(TranspositionTable, StoreOverwritesTheWholeEntry) {
  // Each field starts with a value different from the one stored, so anything left over from the
  // old entry would show.
  put(0, other_check, 1, 40, -321, 0x77u, bound_upper);
  tt_store(bound_lower, 5, 3, 12, new_move);
  const tt_entry& e = slot(0);
  EXPECT_EQ(e.check, test_check);
  EXPECT_EQ(e.move, new_move);
  EXPECT_EQ(e.bound, bound_lower);
  EXPECT_EQ(e.depth, 3);
  EXPECT_EQ(e.age, 5);
  EXPECT_EQ(e.score, 12);
}

// The probe returns the first matching slot that is deep enough, not the best one. Slot 0 matches
// but has depth 2 where 3 is needed, slot 1 holds another position, and slot 4 answers with depth
// 6. The deeper exact entry in slot 5 is not reached.
TEST_F(TranspositionTable, ProbeFindsDeepEnoughSlotInOrder) {
  put(0, test_check, 5, 2, 100, 0x10u, bound_upper);
  put(1, other_check, 5, 9, 200, 0x20u, bound_exact);
  put(4, test_check, 5, 6, 300, 0x40u, bound_lower);
  put(5, test_check, 5, 9, 400, 0x50u, bound_exact);
  int bound = -1, depth = -1;
  packed_move move = 1;
  EXPECT_EQ(tt_probe(&bound, 3, &depth, &move), 300);
  EXPECT_EQ(bound, bound_lower);
  EXPECT_EQ(depth, 6);
  EXPECT_EQ(move, 0x40u);
}

// Entries that match but are too shallow still hand over their move and depth, each overwriting
// the one before: slot 0 gives 0x10 and 2, then slot 6 gives 0x60 and 1. The bound is cleared to
// 0, so the caller gets a move to try but no usable score.
TEST_F(TranspositionTable, ProbeMissKeepsMoveAndDepthOfLastMatchingSlot) {
  put(0, test_check, 5, 2, 100, 0x10u, bound_exact);
  put(6, test_check, 5, 1, 100, 0x60u, bound_exact);
  put(7, other_check, 5, 20, 100, 0x70u, bound_exact);
  int bound = -1, depth = -1;
  packed_move move = 1;
  EXPECT_EQ(tt_probe(&bound, 3, &depth, &move), no_score);
  EXPECT_EQ(bound, 0);
  EXPECT_EQ(move, 0x60u);
  EXPECT_EQ(depth, 1);
}

// Without a match the bound and the move are cleared, but the depth output is not written: the 77
// survives. A caller must not read the depth as a result in this case.
TEST_F(TranspositionTable, ProbeWithoutMatchLeavesDepthOutput) {
  put(0, other_check, 5, 9, 100, 0x10u, bound_exact);
  int bound = -1, depth = 77;
  packed_move move = 1;
  EXPECT_EQ(tt_probe(&bound, 1, &depth, &move), no_score);
  EXPECT_EQ(bound, 0);
  EXPECT_EQ(move, 0u);
  EXPECT_EQ(depth, 77);
}

TEST_F(TranspositionTable, ProbeSearchesOnlyTheGroupsOfItsDepth) {
  // A deep entry in a quiescence slot and a quiescence entry in a main slot
  // are both invisible to the other kind of probe.
  put(2, test_check, 5, 10, 222, 0x22u, bound_exact);
  // These two match but have depth 0 where 1 is asked, so they supply the move and no score. The
  // entry in slot 2, with depth 10, would have been a hit if it had been looked at.
  put(0, test_check, 5, 0, 111, 0x11u, bound_exact);
  put(1, test_check, 5, 0, 111, 0x11u, bound_exact);
  int bound = -1, depth = 77;
  packed_move move = 1;
  EXPECT_EQ(tt_probe(&bound, 1, &depth, &move), no_score);
  EXPECT_EQ(move, 0x11u);
  memset(&tt[test_bucket], 0, sizeof(tt_bucket));
  put(3, test_check, 5, -1, 333, 0x33u, bound_upper);
  put(0, test_check, 5, 10, 111, 0x11u, bound_exact);
  depth = 77;
  // The entry in slot 3 has depth -1, one short of the 0 asked for, so this is a miss that still
  // reports move and depth. Asking for -1 below turns the same entry into a hit.
  EXPECT_EQ(tt_probe(&bound, 0, &depth, &move), no_score);
  EXPECT_EQ(move, 0x33u);
  EXPECT_EQ(depth, -1);
  EXPECT_EQ(tt_probe(&bound, -1, &depth, &move), 333);
  EXPECT_EQ(bound, bound_upper);
}

// Mates and bitbase wins (beyond 9,000) are distances from the root: stored
// relative to the storing node and turned back at the probing node's ply.
TEST_F(TranspositionTable, MateAndBitbaseScoresAreStoredRelativeToThePly) {
  struct Case {
    int score;
    int store_ply;
    int stored;
    int probe_ply;
    int probed;
  };
  // Beyond 9000 a store moves the score away from zero by the ply, and a probe moves it back by
  // its own ply: 9990 at ply 4 is kept as 9994 and read at ply 6 as 9988. Exactly 9000 is an
  // ordinary score and stays as it is at any ply.
  const Case cases[] = {
      {9990, 4, 9994, 6, 9988}, {-9990, 4, -9994, 6, -9988}, {9901, 3, 9904, 3, 9901}, {-9901, 3, -9904, 3, -9901},
      {9850, 4, 9854, 6, 9848}, {-9850, 4, -9854, 6, -9848}, {9001, 2, 9003, 0, 9003}, {-9001, 2, -9003, 0, -9003},
      {9000, 4, 9000, 6, 9000}, {-9000, 4, -9000, 6, -9000}, {0, 7, 0, 2, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.score);
    memset(&tt[test_bucket], 0, sizeof(tt_bucket));
    ply = c.store_ply;
    tt_store(bound_exact, 5, 4, c.score, new_move);
    EXPECT_EQ(slot(0).score, c.stored);
    ply = c.probe_ply;
    int bound, depth;
    packed_move move;
    EXPECT_EQ(tt_probe(&bound, 4, &depth, &move), c.probed);
  }
}

TEST_F(TranspositionTable, DepthIsStoredInItsLowEightBits) {
  // The group is chosen from the full depth, so 128 goes to main slot 0, but the eight signed bits
  // read back as -128. The entry is then too shallow even for a probe of depth 1 and yields its
  // move without a score; 127 is the largest depth that keeps its value.
  tt_store(bound_exact, 5, 128, 50, new_move);
  EXPECT_EQ(slot(0).depth, -128);
  int bound = -1, depth = 0;
  packed_move move = 0;
  EXPECT_EQ(tt_probe(&bound, 1, &depth, &move), no_score);
  EXPECT_EQ(move, new_move);
  EXPECT_EQ(depth, -128);
  EXPECT_EQ(bound, 0);
}

TEST_F(TranspositionTable, KeyWithZeroHighHalfMatchesEmptySlots) {
  // A cleared slot has check 0 and so matches this key. At depth 1 its depth of 0 is too small,
  // but unlike a probe without a match it overwrites the 77. At depth 0 it is deep enough, and the
  // result is score 0 with bound 0, the same bound a miss reports.
  hash_key = 0x0000000000000002ULL;  // bucket 2, check 0
  int bound = -1, depth = 77;
  packed_move move = 1;
  EXPECT_EQ(tt_probe(&bound, 1, &depth, &move), no_score);
  EXPECT_EQ(depth, 0);
  EXPECT_EQ(move, 0u);
  depth = 77;
  EXPECT_EQ(tt_probe(&bound, 0, &depth, &move), 0);
  EXPECT_EQ(bound, 0);
  EXPECT_EQ(depth, 0);
}

TEST_F(TranspositionTable, StoreThenProbeRoundTrip) {
  ply = 2;
  tt_store(bound_exact, 5, 7, -45, new_move);
  // Goes to a quiescence slot, so it does not disturb the depth 7 entry of the same position. Both
  // can be read back, each by probes of its own kind. Neither score lies beyond 9000, so ply 2
  // changes nothing.
  tt_store(bound_upper, 5, 0, 17, 0x99u);
  int bound = -1, depth = -1;
  packed_move move = 0;
  EXPECT_EQ(tt_probe(&bound, 7, &depth, &move), -45);
  EXPECT_EQ(bound, bound_exact);
  EXPECT_EQ(move, new_move);
  EXPECT_EQ(depth, 7);
  EXPECT_EQ(tt_probe(&bound, 8, &depth, &move), no_score);
  EXPECT_EQ(tt_probe(&bound, 0, &depth, &move), 17);
  EXPECT_EQ(bound, bound_upper);
  EXPECT_EQ(move, 0x99u);
}

}  // namespace
