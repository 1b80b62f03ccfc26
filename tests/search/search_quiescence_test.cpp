// The quiescence search's delta margin reads the material of the position
// it stands in, also with the network on (whose evaluation leaves the
// material sums alone) and when the evaluation comes from the cache.
#include <gtest/gtest.h>

#include "eval/evaluate.h"
#include "runtime/settings.h"
#include "search/driver.h"
#include "search/search.h"
#include "tests/support/engine_setup.h"

TEST(SearchQuiescence, DeltaMarginUsesThisPositionsMaterial) {
  for (int network = 0; network <= 1; ++network) {
    set_evaluation_mode(network);
    // Full material, the a8 rook loose on d5 where the e-pawn can take it.
    setup_fen("1nbqkbnr/pppppppp/8/3r4/4P3/8/PPPP1PPP/RNBQKBNR w KQk - 0 1");
    const int stand = evaluate(-10000, 10000);  // now in the evaluation cache
    // As if the last sums computed were those of a bare ending elsewhere in
    // the tree: below the threshold they would switch delta pruning off.
    total_material = 0;
    non_pawn_material[0] = non_pawn_material[1] = 0;
    prepare_node_search();
    // alpha 775 above the stand-pat value: delta = 775 - 175 = 600, so a
    // rook (525) is not worth searching, and nothing else can be taken.
    const int alpha = stand + 775;
    const int score = quiescence_search(alpha, alpha + 1, 0);
    EXPECT_EQ(total_material, 8100) << "network " << network;
    EXPECT_EQ(node_count, 1u) << "network " << network << ": the rook capture is delta-pruned";
    EXPECT_EQ(score, stand) << "network " << network;
  }
  set_evaluation_mode(1);
}
