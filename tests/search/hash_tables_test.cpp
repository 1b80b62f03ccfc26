// Sizing, allocation, clearing and release of the three hash tables.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "eval/evaluate.h"
#include "eval/pawns.h"
#include "platform/platform.h"
#include "runtime/settings.h"
#include "search/ordering.h"
#include "search/tt.h"

namespace {

// Keeps the sizes and tables other tests of this program may rely on.
class HashTables : public ::testing::Test {
 protected:
  // The derived sizes are saved along with the setting because tests change them through
  // size_hash_tables(), and a test may leave them at values that do not belong to the saved
  // setting.
  void SetUp() override {
    saved_hash_mb = hash_size_mb;
    saved_buckets = tt_bucket_count;
    saved_cache_mb = eval_cache_mb;
    saved_cache_entries = eval_cache_entries;
    saved_pawn_mb = pawn_hash_mb;
    saved_pawn_entries = pawn_hash_entries;
    had_tables = tt != nullptr;
  }
  void TearDown() override {
    // The test's own tables go first. If tables existed before, they are built anew from the
    // restored setting, so their former contents are lost and they come back empty. The derived
    // sizes are written last because size_hash_tables() overwrites them.
    free_hash_tables();
    hash_size_mb = saved_hash_mb;
    if (had_tables) {
      size_hash_tables();
      allocate_hash_tables();
      clear_hash_tables();
    }
    tt_bucket_count = saved_buckets;
    eval_cache_mb = saved_cache_mb;
    eval_cache_entries = saved_cache_entries;
    pawn_hash_mb = saved_pawn_mb;
    pawn_hash_entries = saved_pawn_entries;
  }
  // Small tables of this test's own.
  void allocate_small() {
    // Sizing must come before allocating, since it turns the setting into the entry counts: 8
    // gives 65536 buckets, 131072 evaluation entries and 21845 pawn entries.
    hash_size_mb = 8;
    size_hash_tables();
    allocate_hash_tables();
  }

  int saved_hash_mb = 0;
  uint32_t saved_buckets = 0;
  int saved_cache_mb = 0;
  uint32_t saved_cache_entries = 0;
  int saved_pawn_mb = 0;
  uint32_t saved_pawn_entries = 0;
  // The state of tt stands for all three tables.
  bool had_tables = false;
};

TEST_F(HashTables, SizesFollowTheHashSetting) {
  struct Case {
    int hash;
    int clamped;
    uint32_t buckets;
    int cache_mb;
    uint32_t cache_entries;
    int pawn_mb;
    uint32_t pawn_entries;
  };
  // The setting is clamped to 8..1024. Buckets are 8192 times the largest power of two within it:
  // 100 counts as 64 and gives 524288. The evaluation cache gets an eighth in whole megabytes, at
  // least 2, with 65536 entries each: 100 / 8 = 12 gives 786432. The pawn table gets a
  // thirty-second, at least 1, at 48 bytes an entry: 100 / 32 = 3 gives 65536.
  const Case cases[] = {
      {-5, 8, 65536, 2, 131072, 1, 21845},
      {7, 8, 65536, 2, 131072, 1, 21845},
      {8, 8, 65536, 2, 131072, 1, 21845},
      {23, 23, 131072, 2, 131072, 1, 21845},
      {24, 24, 131072, 3, 196608, 1, 21845},
      {31, 31, 131072, 3, 196608, 1, 21845},
      {32, 32, 262144, 4, 262144, 1, 21845},
      {64, 64, 524288, 8, 524288, 2, 43690},
      {100, 100, 524288, 12, 786432, 3, 65536},
      {256, 256, 2097152, 32, 2097152, 8, 174762},
      {1023, 1023, 4194304, 127, 8323072, 31, 677205},
      {1024, 1024, 8388608, 128, 8388608, 32, 699050},
      {5000, 1024, 8388608, 128, 8388608, 32, 699050},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.hash);
    // Sizing writes the clamped value back, so each row sets its own input again. No table is
    // reallocated here; TearDown() brings tables and counts back together.
    hash_size_mb = c.hash;
    size_hash_tables();
    EXPECT_EQ(hash_size_mb, c.clamped);
    EXPECT_EQ(tt_bucket_count, c.buckets);
    EXPECT_EQ(eval_cache_mb, c.cache_mb);
    EXPECT_EQ(eval_cache_entries, c.cache_entries);
    EXPECT_EQ(pawn_hash_mb, c.pawn_mb);
    EXPECT_EQ(pawn_hash_entries, c.pawn_entries);
  }
}

TEST_F(HashTables, AllocationGivesAnEmptyTable) {
  free_hash_tables();
  allocate_small();
  ASSERT_NE(tt, nullptr);
  ASSERT_NE(eval_cache, nullptr);
  ASSERT_NE(pawn_hash, nullptr);
  // No clear_hash_tables() call comes before this, so the zeros have to come from the allocation
  // itself.
  const unsigned char* bytes = (const unsigned char*)tt;
  size_t nonzero = 0;
  for (size_t i = 0; i < (size_t)tt_bucket_count * sizeof(tt_bucket); ++i) nonzero += bytes[i] != 0;
  EXPECT_EQ(nonzero, 0u);
}

// The blocks the large tables live in: aligned to 2 MiB whatever their
// size, zeroed from the first byte to the last, writable to the last byte,
// and released again (the record of the mapping below the block survives
// writes to the whole block).
TEST(LargeBlocks, AlignedZeroedAndWritableToTheEnd) {
  // The sizes lie on and around the 2 MiB alignment step, so rounding up by one byte too few or
  // too many would show.
  const size_t sizes[] = {1, 4095, size_t{2} << 20, (size_t{2} << 20) + 1, (size_t{3} << 20) + 17};
  for (size_t size : sizes) {
    SCOPED_TRACE(size);
    unsigned char* block = (unsigned char*)allocate_large_block(size);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ((uintptr_t)block % (size_t{2} << 20), 0u);
    // The zeros must be counted before the memset below overwrites them.
    size_t nonzero = 0;
    for (size_t i = 0; i < size; ++i) nonzero += block[i] != 0;
    EXPECT_EQ(nonzero, 0u);
    memset(block, 0xA5, size);
    EXPECT_EQ(block[size - 1], 0xA5);
    free_large_block(block);
  }
  free_large_block(nullptr);
}

TEST_F(HashTables, AllocatingAgainReplacesTheTables) {
  free_hash_tables();
  allocate_small();
  // Going from 8 to 16 doubles the buckets from 65536 to 131072, while the two smaller tables stay
  // at their minimum sizes. The write to the last bucket therefore lands beyond the end of the old
  // table.
  hash_size_mb = 16;
  size_hash_tables();
  allocate_hash_tables();  // no release in between: the old tables go first
  ASSERT_NE(tt, nullptr);
  tt[tt_bucket_count - 1].slot[7].check = 1;  // the new size is usable
  eval_cache[eval_cache_entries - 1].key = 1;
  pawn_hash[pawn_hash_entries - 1].key = 1;
  free_hash_tables();
  EXPECT_EQ(tt, nullptr);
  EXPECT_EQ(eval_cache, nullptr);
  EXPECT_EQ(pawn_hash, nullptr);
  free_hash_tables();  // a second release is harmless
}

template <typename T>
static size_t count_nonzero_bytes(const T* data, size_t bytes) {
  // Counting every byte instead of stopping at the first makes a failure show how much was left
  // uncleared.
  const unsigned char* p = (const unsigned char*)data;
  size_t n = 0;
  for (size_t i = 0; i < bytes; ++i) n += p[i] != 0;
  return n;
}

TEST_F(HashTables, ClearEmptiesTheTablesButNotHistoryOrKillers) {
  free_hash_tables();
  allocate_small();
  const size_t tt_bytes = (size_t)tt_bucket_count * sizeof(tt_bucket);
  const size_t cache_bytes = (size_t)eval_cache_entries * sizeof(eval_cache_entry);
  const size_t pawn_bytes = (size_t)pawn_hash_entries * sizeof(pawn_hash_entry);
  // 0xA5 is nonzero in every byte, so a single byte that the clearing misses raises the count.
  memset(tt, 0xA5, tt_bytes);
  memset(eval_cache, 0xA5, cache_bytes);
  memset(pawn_hash, 0xA5, pawn_bytes);
  memset(countermove_table, 0xA5, sizeof countermove_table);
  memset(continuation_history, 0xA5, sizeof continuation_history);
  history_scores[12][28] = 345;
  max_history = 345;
  killer_moves[0][3] = 0x1234u;
  mate_killer[3] = 0x4321u;
  // The fixture does not save this counter, so the test does it itself.
  const int saved_counter = search_counter;
  search_counter = 17;

  clear_hash_tables();

  EXPECT_EQ(count_nonzero_bytes(tt, tt_bytes), 0u);
  EXPECT_EQ(count_nonzero_bytes(eval_cache, cache_bytes), 0u);
  EXPECT_EQ(count_nonzero_bytes(pawn_hash, pawn_bytes), 0u);
  EXPECT_EQ(count_nonzero_bytes(countermove_table, sizeof countermove_table), 0u);
  EXPECT_EQ(count_nonzero_bytes(continuation_history, sizeof continuation_history), 0u);
  EXPECT_EQ(history_scores[12][28], 345);
  EXPECT_EQ(max_history, 345);
  EXPECT_EQ(killer_moves[0][3], 0x1234u);
  EXPECT_EQ(mate_killer[3], 0x4321u);
  EXPECT_EQ(search_counter, 17);

  // The fixture does not restore these either, and the clearing leaves them alone, so the marks
  // are removed by hand.
  history_scores[12][28] = 0;
  max_history = 0;
  killer_moves[0][3] = 0;
  mate_killer[3] = 0;
  search_counter = saved_counter;
}

TEST_F(HashTables, ClearWithoutTablesOnlyClearsTheOrderingTables) {
  free_hash_tables();
  hash_size_mb = 8;
  // The counts are now nonzero while the pointers are null, so clearing cannot go by the counts
  // alone.
  size_hash_tables();
  countermove_table[2][9] = 0x55u;
  clear_hash_tables();  // must not touch the missing tables
  EXPECT_EQ(countermove_table[2][9], 0u);
  EXPECT_EQ(tt, nullptr);
}

// Runs inside the death-test child: the message goes to stderr so that the
// test can read it, and the address space is capped so that the tables
// cannot be obtained.
void allocate_with_memory_capped(int mode) {
  // Text still buffered for stdout would otherwise follow the redirection and spoil the match with
  // the anchored pattern.
  fflush(stdout);
  dup2(STDERR_FILENO, STDOUT_FILENO);
  protocol_mode = mode;
  log_file = nullptr;
  // Releasing first keeps the old tables out of the usage measured below.
  free_hash_tables();
  long pages = 0;
  FILE* statm = fopen("/proc/self/statm", "r");
  if (statm != nullptr) {
    // The first field of statm is the total virtual size in pages, the same quantity that
    // RLIMIT_AS limits.
    if (fscanf(statm, "%ld", &pages) != 1) pages = 0;
    fclose(statm);
  }
  const rlim_t in_use = (rlim_t)pages * (rlim_t)sysconf(_SC_PAGESIZE);
  rlimit cap;
  // 64 MiB of headroom is too little for the setting of 1024, whose evaluation cache alone takes
  // 128 MiB.
  cap.rlim_cur = in_use + (rlim_t)64 * 1024 * 1024;
  cap.rlim_max = RLIM_INFINITY;
  if (pages == 0 || setrlimit(RLIMIT_AS, &cap) != 0) {
    fprintf(stderr, "could not cap the address space\n");
    // Status 3 differs from the expected 1, so a failed set-up cannot pass for the out-of-memory
    // exit.
    _exit(3);
  }
  hash_size_mb = 1024;
  size_hash_tables();
  allocate_hash_tables();
  _exit(0);  // not reached when the allocation fails as intended
}

TEST_F(HashTables, OutOfMemoryEndsTheProcessWithTheDialectsMessage) {
#ifdef VELMORA_SANITIZED
  GTEST_SKIP() << "the sanitizers reserve address space of their own";
#else
  struct Case {
    int mode;
    const char* expected;
  };
  const Case cases[] = {
      {0, "^Out of memory allocating hash or evalcache\\.\n$"},
      {1, "^# Out of memory allocating hash or evalcache\\.\n$"},
      {2, "^info string Out of memory allocating hash or evalcache\\.\n$"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    // Each case runs in a child process, so the cap, the redirected stdout and the released tables
    // do not reach this process.
    EXPECT_EXIT(allocate_with_memory_capped(c.mode), ::testing::ExitedWithCode(1), c.expected);
  }
#endif
}

}  // namespace
