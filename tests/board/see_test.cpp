// Static exchange evaluation: full and fast values, x-rays, and the board
// (squares and occupied set) left as it was.
#include <gtest/gtest.h>

#include <cstring>
#include <ostream>

#include "board/makemove.h"
#include "board/movegen.h"
#include "board/rays.h"
#include "board/see.h"
#include "tests/support/engine_setup.h"

namespace {

int square_of(const char* name) { return (name[0] - 'a') + 8 * (8 - (name[1] - '0')); }

struct see_case {
  const char* what;
  const char* fen;
  const char* from;
  const char* to;
  int full;
  int fast;
};

const see_case see_cases[] = {
    {"pawn takes undefended knight", "4k3/8/8/3n4/4P3/8/8/4K3 w - - 0 1", "e4", "d5", 300, 0},
    {"knight takes pawn defended by pawn", "4k3/8/2p5/3p4/8/4N3/8/4K3 w - - 0 1", "e3", "d5", -200, -200},
    // Fast mode stops once the sign is settled, so it can differ from the full value.
    {"rook takes defended pawn, second rook behind", "4k3/4p3/3p4/8/8/8/3R4/3RK3 w - - 0 1", "d2", "d6", -300, -400},
    {"rook takes defended pawn, no second rook", "4k3/4p3/3p4/8/8/8/3R4/4K3 w - - 0 1", "d2", "d6", -400, -400},
    {"queen takes undefended rook", "4k3/8/8/3r4/8/8/3Q4/4K3 w - - 0 1", "d2", "d5", 500, 500},
    {"knight to a square an enemy pawn covers", "4k3/8/2p5/8/8/4N3/8/4K3 w - - 0 1", "e3", "d5", -300, -300},
    {"king takes queen protected by rook", "3rk3/8/8/8/8/8/3q4/4K3 w - - 0 1", "e1", "d2", -8100, -8100},
    // Nxc5 pxc5 bxc5 pxc5 and only then Bxc5 from behind the pawn: +100
    // (without the x-ray the exchange would end even).
    {"bishop behind pawn joins after the pawn", "4k3/8/1p1p4/2n5/1P2N3/B7/8/4K3 w - - 0 1", "e4", "c5", 100, 0},
    {"same exchange without the bishop", "4k3/8/1p1p4/2n5/1P2N3/8/8/4K3 w - - 0 1", "e4", "c5", 0, 0},
};

void PrintTo(const see_case& c, std::ostream* os) { *os << c.what; }

class StaticExchange : public ::testing::TestWithParam<see_case> {};

TEST_P(StaticExchange, ValuesAndBoardRestored) {
  const see_case& c = GetParam();
  setup_fen(c.fen);
  int colour_before[64], piece_before[64];
  std::memcpy(colour_before, square_colour, sizeof colour_before);
  std::memcpy(piece_before, square_piece, sizeof piece_before);
  const uint64_t occupied_before = occupied_squares;
  const int from = square_of(c.from), to = square_of(c.to);
  EXPECT_EQ(static_exchange_eval(square_colour[from], to, from, 0), c.full) << c.what;
  EXPECT_EQ(static_exchange_eval(square_colour[from], to, from, 1), c.fast) << c.what << " (fast)";
  EXPECT_EQ(std::memcmp(colour_before, square_colour, sizeof colour_before), 0);
  EXPECT_EQ(std::memcmp(piece_before, square_piece, sizeof piece_before), 0);
  EXPECT_EQ(occupied_squares, occupied_before);
}

INSTANTIATE_TEST_SUITE_P(Examples, StaticExchange, ::testing::ValuesIn(see_cases));

// The value read after a move (the search's way when it needs it only for
// a check) is the value the move had before it was made, for every move
// but castling and en passant in positions full of exchanges, pins,
// promotions and x-rays, and the board is left as the move made it.
TEST(StaticExchangeAfterMove, EqualsTheValueBeforeTheMove) {
  const char* fens[] = {
      "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
      "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
      "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8",
      "4k3/8/1p1p4/2n5/1P2N3/B7/8/4K3 w - - 0 1",
      "3rk3/8/8/8/8/8/3q4/4K3 w - - 0 1",
  };
  int compared = 0;
  for (const char* fen : fens) {
    setup_fen(fen);
    for (const packed_move m : legal_moves()) {
      if (move_flags(m) & (move_castle | move_en_passant)) continue;
      const int side = side_to_move, from = move_from(m), to = move_to(m);
      const int mover = square_piece[from], victim = square_piece[to], victim_colour = square_colour[to];
      const int before = static_exchange_eval(side, to, from, 0);
      ASSERT_TRUE(apply_move(m)) << fen << " " << move_text(m);
      int colour_after[64], piece_after[64];
      std::memcpy(colour_after, square_colour, sizeof colour_after);
      std::memcpy(piece_after, square_piece, sizeof piece_after);
      const uint64_t occupied_after = occupied_squares;
      EXPECT_EQ(exchange_eval_of_move_made(side, from, to, mover, victim, victim_colour), before)
          << fen << " " << move_text(m);
      EXPECT_EQ(std::memcmp(colour_after, square_colour, sizeof colour_after), 0) << move_text(m);
      EXPECT_EQ(std::memcmp(piece_after, square_piece, sizeof piece_after), 0) << move_text(m);
      EXPECT_EQ(occupied_squares, occupied_after) << move_text(m);
      undo_move();
      ++compared;
    }
  }
  EXPECT_GT(compared, 100);
}

}  // namespace
