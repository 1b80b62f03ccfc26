// Best-first selection from the move list: the highest score, the first of
// equal scores, over lists of every length and position on the stack.
#include <gtest/gtest.h>

#include <cstdint>

#include "search/move_picking.h"

namespace {

// The first index of the highest score, the plain way.
int first_best(int i, int last) {
  int best = i;
  for (int j = i + 1; j < last; ++j)
    if (move_stack[j].score > move_stack[best].score) best = j;
  return best;
}

TEST(MovePicking, FirstOfTheHighestScoresOverEveryLengthAndOffset) {
  uint64_t state = 0x9E3779B97F4A7C15ULL;
  auto next = [&state]() {
    state = state * 6364136223846793005ULL + 1442695040888963407ULL;
    return (uint32_t)(state >> 33);
  };
  // Few distinct scores make ties common; the move words are large, so a
  // selection that read them as scores would be caught.
  const int32_t palette[] = {-1, 0, 7, 2900000, 2900000, -2000000, 20000000, INT32_MIN, INT32_MAX};
  for (int round = 0; round < 200; ++round)
    for (int offset = 0; offset < 5; ++offset)
      for (int length = 1; length <= 45; ++length) {
        for (int k = 0; k < length; ++k) {
          move_stack[offset + k].move = 0x3F000000u | next();
          move_stack[offset + k].score = palette[next() % (sizeof palette / sizeof palette[0])];
        }
        ASSERT_EQ(best_scored_entry(offset, offset + length), first_best(offset, offset + length))
            << "round " << round << ", offset " << offset << ", length " << length;
      }
}

TEST(MovePicking, PickSwapsTheBestToTheFrontAndKeepsTheRest) {
  const int32_t scores[] = {5, 9, 3, 9, 1, 0, 2, 8, 7, 6};
  for (int k = 0; k < 10; ++k) move_stack[k] = {(packed_move)(100 + k), scores[k]};
  pick_move(0, 10);
  EXPECT_EQ(move_stack[0].move, 101u);  // the first 9
  EXPECT_EQ(move_stack[1].move, 100u);  // the old front, where the best was
  EXPECT_EQ(move_stack[3].move, 103u);  // the second 9 untouched
  pick_move(1, 10);
  EXPECT_EQ(move_stack[1].move, 103u);
  EXPECT_EQ(move_stack[3].move, 100u);
}

}  // namespace
