// Zobrist keys: the fixed-seed check values and the composition rules.
#include <gtest/gtest.h>

#include "board/keys.h"
#include "board/makemove.h"
#include "search/tt.h"
#include "tests/support/engine_setup.h"

namespace {

TEST(Keys, FixedSeedCheckValues) {
  init_engine_for_tests();
  EXPECT_EQ(zobrist_keys.piece_keys[0][0][0], 0x083610FB1CD7C6A5ULL);
  EXPECT_EQ(zobrist_keys.side_key, 0x76B14A0DC2EDDFB8ULL);
  setup_fen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
  EXPECT_EQ(hash_key, 0x33C6A301A244F899ULL);
  ASSERT_EQ(play("e2e4"), 1);
  EXPECT_EQ(hash_key, 0x403E1059707F7DABULL);
  EXPECT_EQ(ep_square, 44);
  EXPECT_EQ(fifty_counter, 0);
  EXPECT_EQ(game_ply, 1);
}

TEST(Keys, FirstPawnKeyOfTheFirstDrawContinuesTheGenerator) {
  // A fresh generator: 849 position keys, then the first pawn key.
  const uint64_t saved = zobrist_state;
  zobrist_state = zobrist_seed;
  for (int i = 0; i < 849; ++i) next_random_key();
  EXPECT_EQ(next_random_key(), 0x078FB4C293D622E7ULL);
  zobrist_state = saved;
}

TEST(Keys, PawnKeysAreDrawnAnewAtEverySizing) {
  init_engine_for_tests();
  const uint64_t position_key = zobrist_keys.piece_keys[1][3][10];
  const uint64_t first = pawn_zobrist_keys[0][0];
  init_pawn_hash_keys();
  EXPECT_NE(pawn_zobrist_keys[0][0], first);
  EXPECT_EQ(zobrist_keys.piece_keys[1][3][10], position_key);
}

TEST(Keys, CompositionRules) {
  init_engine_for_tests();
  // Same position by two move orders, with the same e.p. situation.
  setup_fen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
  for (const char* m : {"g1f3", "g8f6", "b1c3", "b8c6"}) ASSERT_EQ(play(m), 1);
  const uint64_t a = hash_key;
  setup_fen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
  for (const char* m : {"b1c3", "b8c6", "g1f3", "g8f6"}) ASSERT_EQ(play(m), 1);
  EXPECT_EQ(hash_key, a);

  // An e.p. square nobody can use does not enter the key.
  setup_fen("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1");
  const uint64_t with_ep = hash_key;
  setup_fen("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1");
  EXPECT_EQ(hash_key, with_ep);
  // One that a pawn can use does.
  setup_fen("rnbqkbnr/ppp1pppp/8/8/3pP3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1");
  const uint64_t usable = hash_key;
  setup_fen("rnbqkbnr/ppp1pppp/8/8/3pP3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1");
  EXPECT_EQ(usable ^ hash_key, zobrist_keys.ep_keys[44]);

  // Side to move differs by exactly the side key; no rights still holds castle_keys[0].
  setup_fen("4k3/8/8/8/8/8/8/4K3 w - - 0 1");
  const uint64_t white = hash_key;
  setup_fen("4k3/8/8/8/8/8/8/4K3 b - - 0 1");
  EXPECT_EQ(white ^ hash_key, zobrist_keys.side_key);
  EXPECT_EQ(hash_key,
            zobrist_keys.piece_keys[0][5][4] ^ zobrist_keys.piece_keys[1][5][60] ^ zobrist_keys.castle_keys[0]);
}

}  // namespace
