// The accumulator stack: refresh from the piece lists, incremental update,
// 16-bit wrap-around, the bounds of the stack and its allocation.
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <vector>
#include <string>

#include "board/board.h"
#include "board/makemove.h"
#include "board/movegen.h"
#include "runtime/settings.h"
#include "nn/accumulator.h"
#include "platform/cpu.h"
#include "nn/network.h"
#include "tests/support/engine_setup.h"

namespace {

// Engine square (a8 = 0) from a name such as "e2".
int square_of(const char* name) { return (8 - (name[1] - '0')) * 8 + (name[0] - 'a'); }

// Puts the pieces of a FEN placement field on the board: square arrays,
// piece lists, counts and king squares, nothing else.
void place_pieces(const char* placement) {
  for (int s = 0; s < 64; ++s) {
    square_colour[s] = colour_empty;
    square_piece[s] = piece_empty;
  }
  int square = 0;
  for (const char* p = placement; *p != '\0'; ++p) {
    if (*p == '/') continue;
    if (isdigit((unsigned char)*p)) {
      square += *p - '0';
      continue;
    }
    const char* types = "pnbrqk";
    square_colour[square] = isupper((unsigned char)*p) ? colour_white : colour_black;
    square_piece[square] = (int)(strchr(types, tolower((unsigned char)*p)) - types);
    ++square;
  }
  ASSERT_EQ(square, 64) << placement;
}

// Rebuilds lists, counts and king squares from the square arrays.
void rebuild_lists() {
  for (int c = 0; c < 2; ++c) {
    for (int t = 0; t < 6; ++t)
      for (int i = 0; i < list_slots; ++i) piece_list[c][t][i] = free_slot;
    for (int t = 0; t < 5; ++t) piece_count[c][t] = 0;
    king_square[c] = -1;
  }
  for (int s = 0; s < 64; ++s) {
    int c = square_colour[s];
    int t = square_piece[s];
    if (t == piece_empty) continue;
    if (t == piece_king) {
      king_square[c] = s;
      piece_list[c][t][0] = s;
    } else {
      piece_list[c][t][piece_count[c][t]++] = s;
    }
  }
}

void set_board(const char* placement) {
  place_pieces(placement);
  rebuild_lists();
}

// Moves a piece on the square arrays and rebuilds the lists.
void move_on_board(int from, int to) {
  square_colour[to] = square_colour[from];
  square_piece[to] = square_piece[from];
  square_colour[from] = colour_empty;
  square_piece[from] = piece_empty;
  rebuild_lists();
}

// The accumulator of the board from first principles: the rows of the
// exported numbering (a1 = 0, colour 0 white), summed in int and cut to 16
// bits once at the end. Reads the square arrays, not the piece lists.
nn_accumulator reference_accumulator() {
  int sums[2][nn_hidden];
  for (int h = 0; h < nn_hidden; ++h) sums[0][h] = sums[1][h] = network_image.B0[h];
  for (int q = 0; q < 64; ++q) {
    int t = square_piece[q];
    if (t == piece_empty) continue;
    int c = square_colour[q] == colour_white ? 0 : 1;
    int s = q ^ 56;
    int row0 = (2 * t + c) * 64 + s;
    int row1 = (2 * t + 1 - c) * 64 + (s ^ 56);
    for (int h = 0; h < nn_hidden; ++h) {
      sums[0][h] += network_image.W0[row0][h];
      sums[1][h] += network_image.W0[row1][h];
    }
  }
  nn_accumulator acc;
  for (int v = 0; v < 2; ++v)
    for (int h = 0; h < nn_hidden; ++h) acc.v[v][h] = (int16_t)sums[v][h];
  return acc;
}

bool same(const nn_accumulator& a, const nn_accumulator& b) { return memcmp(&a, &b, sizeof(a)) == 0; }

// Random first-layer weights of the given width: 16 bits, so that the sums
// wrap around 16 bits in many lanes, or 8, which the SSE4.1 and AVX2 builds
// update from their byte copy of the rows (the biases keep 16 bits, so the
// sums still wrap). The rest of the image is left alone.
void fill_first_layer(int bits) {
  uint64_t state = 0x1234567887654321ULL;
  // A value of `width` bits, sign-extended.
  auto next = [&state](int width) {
    state = state * 6364136223846793005ULL + 1442695040888963407ULL;
    return (int16_t)((int32_t)((uint32_t)(state >> 40) << (32 - width)) >> (32 - width));
  };
  for (auto& row : network_image.W0)
    for (auto& w : row) w = next(bits);
  for (auto& b : network_image.B0) b = next(16);
  prepare_forward_weights();
#if defined(__SSE4_1__)
  ASSERT_EQ(w0_narrow_exact, bits <= 8 ? 1 : 0);
#endif
}

// The weight widths the entries are checked with: each of the two ways the
// rows can be read.
const int weight_widths[] = {16, 8};

class AccumulatorTest : public testing::Test {
 protected:
  void SetUp() override {
    init_engine_for_tests();  // loads the compiled-in image once; replaced below
    fill_first_layer(16);
    allocate_accumulator_stack();
  }
  void TearDown() override {
    restore_builtin_network();
    allocate_accumulator_stack();
    accumulator_wide_lanes = -1;
  }
};

// The lane widths the entries can be computed with here: the build's own
// and, in the AVX2 build on a processor with AVX-512, 512 bits.
std::vector<int> lane_widths() {
#if defined(__AVX2__)
  if (cpu_has_avx512_vnni()) return {0, 1};
#endif
  return {0};
}

TEST_F(AccumulatorTest, RefreshSumsTheRowsOfEveryPiece) {
  const char* placements[] = {
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR",
      "r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP3PPP/R2QKB1R",
      "4k3/8/8/8/8/8/8/4K3",
      // Full lists: ten queens and ten knights a side.
      "QQQQQQQQ/QQNNNNNN/NNNN4/4k3/4K3/nnnn4/qqnnnnnn/qqqqqqqq",
  };
  for (const char* placement : placements) {
    set_board(placement);
    reset_accumulator_stack();
    memset(current_accumulator, 0x5A, sizeof(nn_accumulator));
    refresh_accumulator();
    EXPECT_TRUE(same(*current_accumulator, reference_accumulator())) << placement;
  }
}

struct update_case {
  const char* placement;
  const char* from;
  const char* to;
};

class AccumulatorUpdateTest : public AccumulatorTest, public testing::WithParamInterface<update_case> {};

void check_update(const update_case& c) {
  set_board(c.placement);
  const int from = square_of(c.from);
  const int to = square_of(c.to);
  ASSERT_NE(square_piece[from], piece_empty);
  reset_accumulator_stack();
  refresh_accumulator();
  const nn_accumulator before = *current_accumulator;

  const piece_on_square moved{square_piece[from], square_colour[from], from};
  const piece_on_square target{square_piece[to], square_colour[to], to};
  move_on_board(from, to);
  push_accumulator();
  ASSERT_EQ(current_accumulator, accumulator_stack + 1);
  memset(current_accumulator, 0xA5, sizeof(nn_accumulator));
  update_accumulator(&moved, &target);

  const nn_accumulator updated = *current_accumulator;
  EXPECT_TRUE(same(updated, reference_accumulator()));
  refresh_accumulator();
  EXPECT_TRUE(same(updated, *current_accumulator));
  EXPECT_TRUE(same(accumulator_stack[0], before));

  pop_accumulator();
  EXPECT_EQ(current_accumulator, accumulator_stack);
  EXPECT_TRUE(same(*current_accumulator, before));
}

// An update from the entry below gives the accumulator a refresh of the new
// position gives, whatever stale data the entry held, and leaves the entry
// below as it was.
TEST_P(AccumulatorUpdateTest, UpdateEqualsRefreshOfTheNewPosition) {
  for (int bits : weight_widths) {
    fill_first_layer(bits);
    check_update(GetParam());
    if (HasFailure()) FAIL() << bits << "-bit weights";
  }
}

INSTANTIATE_TEST_SUITE_P(Moves, AccumulatorUpdateTest,
                         testing::Values(update_case{"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR", "e2", "e4"},
                                         update_case{"rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR", "g8", "f6"},
                                         update_case{"r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R", "f3", "e5"},
                                         update_case{"r1bqkbnr/pppp1ppp/2n5/4N3/4P3/8/PPPP1PPP/RNBQKB1R", "c6", "e5"},
                                         update_case{"4k3/8/8/8/3q4/8/8/R3K3", "d4", "a1"},
                                         update_case{"4k3/8/8/8/3q4/8/8/R3K3", "e1", "d1"},
                                         update_case{"4k3/4Q3/8/8/8/8/8/4K3", "e8", "e7"},
                                         update_case{"4k3/8/8/1b6/8/8/8/R3K2R", "b5", "e2"}),
                         [](const testing::TestParamInfo<update_case>& info) {
                           return std::to_string(info.index) + "_" + info.param.from + info.param.to;
                         });

TEST_F(AccumulatorTest, LanesWrapAroundSixteenBits) {
  memset(network_image.W0, 0, sizeof(network_image.W0));
  memset(network_image.B0, 0, sizeof(network_image.B0));
  set_board("4k3/8/8/8/8/8/4P3/4K3");
  const int e2 = square_of("e2");
  const int e3 = square_of("e3");
  const int pawn_e2 = feature_row_white_view(piece_pawn, colour_white, e2);
  network_image.B0[0] = 32767;
  network_image.W0[pawn_e2][0] = 1;
  network_image.B0[1] = -32768;
  network_image.W0[pawn_e2][1] = -1;

  // Byte weights, then one weight beyond a byte in a row this position
  // never reads, so that the rows are read as 16 bits.
  for (int bits : {8, 16}) {
    if (bits == 16) network_image.W0[feature_row_white_view(piece_queen, colour_black, 0)][7] = 300;
    prepare_forward_weights();
    for (int wide : lane_widths()) {
      accumulator_wide_lanes = wide;
      reset_accumulator_stack();
      refresh_accumulator();
      EXPECT_EQ(current_accumulator->v[0][0], -32768);
      EXPECT_EQ(current_accumulator->v[0][1], 32767);

      // e2-e3 takes the wrapped contribution away again.
      const piece_on_square moved{piece_pawn, colour_white, e2};
      const piece_on_square target{piece_empty, colour_empty, e3};
      push_accumulator();
      update_accumulator(&moved, &target);
      EXPECT_EQ(current_accumulator->v[0][0], 32767) << "wide " << wide << ", " << bits << "-bit weights";
      EXPECT_EQ(current_accumulator->v[0][1], -32768) << "wide " << wide << ", " << bits << "-bit weights";
      pop_accumulator();
      EXPECT_EQ(current_accumulator->v[0][0], -32768);
    }
  }
}

TEST_F(AccumulatorTest, StackNeverLeavesItsBlock) {
  reset_accumulator_stack();
  pop_accumulator();
  EXPECT_EQ(current_accumulator, accumulator_stack) << "popped below the base";
  for (int i = 0; i < accumulator_stack_size - 1; ++i) push_accumulator();
  nn_accumulator* top = accumulator_stack + accumulator_stack_size - 1;
  EXPECT_EQ(current_accumulator, top);
  push_accumulator();
  push_accumulator();
  EXPECT_EQ(current_accumulator, top);
  // Pops pair with the pushes made at the top, then the stack comes down.
  pop_accumulator();
  pop_accumulator();
  EXPECT_EQ(current_accumulator, top);
  pop_accumulator();
  EXPECT_EQ(current_accumulator, top - 1);
  for (int i = 0; i < accumulator_stack_size; ++i) pop_accumulator();
  EXPECT_EQ(current_accumulator, accumulator_stack);
}

// At the top the entry below may belong to an older position, so the top
// entry follows the board directly, on the way up and on the way down.
TEST_F(AccumulatorTest, TopEntryFollowsTheBoardPastTheEnd) {
  set_board("r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R");
  reset_accumulator_stack();
  for (int i = 0; i < accumulator_stack_size - 1; ++i) push_accumulator();
  refresh_accumulator();
  const nn_accumulator at_top = reference_accumulator();

  const int from = square_of("f3");
  const int to = square_of("e5");
  const piece_on_square moved{square_piece[from], square_colour[from], from};
  const piece_on_square target{square_piece[to], square_colour[to], to};
  move_on_board(from, to);
  push_accumulator();
  update_accumulator(&moved, &target);
  EXPECT_TRUE(same(*current_accumulator, reference_accumulator()));

  move_on_board(to, from);
  square_colour[to] = colour_black;
  square_piece[to] = piece_pawn;
  rebuild_lists();
  pop_accumulator();
  EXPECT_EQ(current_accumulator, accumulator_stack + accumulator_stack_size - 1);
  EXPECT_TRUE(same(*current_accumulator, at_top));
}

// Walks every line to the given depth with the board's own move maker and
// checks at each node that the entry kept by updates and refreshes matches a
// refresh from scratch, and that the stack depth follows the search ply.
void expect_entries_follow_moves(int depth, int* nodes) {
  ++*nodes;
  ASSERT_EQ(current_accumulator - accumulator_stack, ply);
  const nn_accumulator kept = *up_to_date_accumulator();
  refresh_accumulator();
  ASSERT_TRUE(same(kept, *current_accumulator)) << "ply " << ply;
  if (depth == 0) return;
  generate_moves();
  const int first = ply_move_start[ply], last = ply_move_start[ply + 1];
  for (int i = first; i < last; ++i) {
    nn_accumulator* before = current_accumulator;
    if (!apply_move(move_stack[i].move)) {
      ASSERT_EQ(current_accumulator, before) << "illegal move moved the stack";
      continue;
    }
    expect_entries_follow_moves(depth - 1, nodes);
    undo_move();
    ASSERT_EQ(current_accumulator, before);
    if (testing::Test::HasFatalFailure()) return;
  }
}

TEST_F(AccumulatorTest, EntriesFollowMadeAndTakenBackMoves) {
  const char* positions[] = {
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
      "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
      "rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3",
      "n1n5/PPPk4/8/8/8/8/4Kppp/5N1N b - - 0 1",
  };
  const int saved_use_nn = use_nn;
  for (int bits : weight_widths) {
    fill_first_layer(bits);
    for (int wide : lane_widths()) {
      accumulator_wide_lanes = wide;
      for (int mode = 0; mode < 2; ++mode) {
        use_nn = mode;  // the stack is kept in both evaluation modes
        for (const char* fen : positions) {
          setup_fen(fen);
          ASSERT_FALSE(HasFatalFailure());
          int nodes = 0;
          expect_entries_follow_moves(2, &nodes);
          ASSERT_FALSE(HasFatalFailure()) << fen << " wide " << wide << ", " << bits << "-bit weights";
          EXPECT_GT(nodes, 1) << fen;
          EXPECT_EQ(current_accumulator, accumulator_stack);
        }
      }
    }
  }
  use_nn = saved_use_nn;
}

// The sums of the board from scratch, leaving the current entry (its sums
// and its flag) as it was, so that the walk below stays lazy.
nn_accumulator fresh_sums() {
  const nn_accumulator saved = *current_accumulator;
  const int saved_flag = accumulator_state[accumulator_entry_index(current_accumulator)].computed;
  refresh_accumulator();
  const nn_accumulator fresh = *current_accumulator;
  *current_accumulator = saved;
  accumulator_state[accumulator_entry_index(current_accumulator)].computed = saved_flag;
  return fresh;
}

// Walks every line with the board's move maker but brings the entries up to
// date only at some nodes (every `stride`-th), so that an entry is computed
// from a stretch of recorded changes, after take-backs, and after the same
// entry was computed for a sibling line. A made move leaves its entry not
// computed; the entry asked for matches the sums from scratch.
void expect_lazy_entries_follow_moves(int depth, int stride, int* nodes) {
  ++*nodes;
  if (*nodes % stride == 0) {
    const nn_accumulator fresh = fresh_sums();
    ASSERT_TRUE(same(*up_to_date_accumulator(), fresh)) << "node " << *nodes;
    ASSERT_TRUE(accumulator_is_computed(current_accumulator));
  }
  if (depth == 0) return;
  generate_moves();
  const int first = ply_move_start[ply], last = ply_move_start[ply + 1];
  for (int i = first; i < last; ++i) {
    if (!apply_move(move_stack[i].move)) continue;
    ASSERT_FALSE(accumulator_is_computed(current_accumulator)) << "a made move computed its entry";
    expect_lazy_entries_follow_moves(depth - 1, stride, nodes);
    undo_move();
    if (testing::Test::HasFatalFailure()) return;
  }
}

TEST_F(AccumulatorTest, EntriesAreComputedWhenAskedFromTheNearestComputedOne) {
  const char* positions[] = {
      "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
      "rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3",
      "n1n5/PPPk4/8/8/8/8/4Kppp/5N1N b - - 0 1",
  };
  const int strides[] = {1, 3, 7, 50};
  for (int bits : weight_widths) {
    fill_first_layer(bits);
    for (const char* fen : positions) {
      for (int stride : strides) {
        setup_fen(fen);
        ASSERT_FALSE(HasFatalFailure());
        int nodes = 0;
        expect_lazy_entries_follow_moves(3, stride, &nodes);
        ASSERT_FALSE(HasFatalFailure()) << fen << " stride " << stride << ", " << bits << "-bit weights";
        EXPECT_EQ(current_accumulator, accumulator_stack);
        EXPECT_TRUE(same(*up_to_date_accumulator(), fresh_sums())) << fen;
      }
    }
  }
}

// A long game of moves that are never evaluated, re-based between moves:
// the entry the re-basing makes the new base is computed on the way, so
// that the entries above it (and the ones reached by take-backs) still come
// out right.
TEST_F(AccumulatorTest, RebasingKeepsEntriesThatWereNeverComputed) {
  setup_fen("r3k3/8/8/8/8/8/8/R3K3 w - - 0 1");
  const char* cycle[] = {"a1a2", "a8a7", "a2a1", "a7a8"};
  for (int i = 0; i < 1500; ++i) {
    rebase_history();
    if (i == 1499 - 2) up_to_date_accumulator();
    ASSERT_EQ(play(cycle[i % 4]), 1) << i;
  }
  for (int back = 0; back < 6; ++back) {
    EXPECT_TRUE(same(*up_to_date_accumulator(), fresh_sums())) << back;
    undo_move();
  }
  while (game_ply > history_start_ply) undo_move();
  EXPECT_TRUE(same(*up_to_date_accumulator(), fresh_sums()));
}

TEST_F(AccumulatorTest, SecondAllocationReusesTheBlockZeroed) {
  nn_accumulator* block = accumulator_stack;
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % 64, 0u);
  memset(block, 0x77, sizeof(nn_accumulator) * accumulator_stack_size);
  current_accumulator = block + 5;
  allocate_accumulator_stack();
  EXPECT_EQ(accumulator_stack, block);
  EXPECT_EQ(current_accumulator, block);
  const unsigned char* bytes = reinterpret_cast<const unsigned char*>(block);
  size_t non_zero = 0;
  for (size_t i = 0; i < sizeof(nn_accumulator) * accumulator_stack_size; ++i) non_zero += bytes[i] != 0;
  EXPECT_EQ(non_zero, 0u);
}

TEST_F(AccumulatorTest, OperationsWithoutABlockDoNothing) {
  free_accumulator_stack();
  EXPECT_EQ(accumulator_stack, nullptr);
  EXPECT_EQ(current_accumulator, nullptr);
  set_board("4k3/8/8/8/8/8/4P3/4K3");
  const piece_on_square moved{piece_pawn, colour_white, square_of("e2")};
  const piece_on_square target{piece_empty, colour_empty, square_of("e3")};
  push_accumulator();
  update_accumulator(&moved, &target);
  refresh_accumulator();
  pop_accumulator();
  reset_accumulator_stack();
  EXPECT_EQ(current_accumulator, nullptr);
  allocate_accumulator_stack();
  EXPECT_NE(accumulator_stack, nullptr);
}

}  // namespace
