// The console and xboard "white"/"black" in this process: the named side
// moves unless the other side would then stand in check.
#include <gtest/gtest.h>

#include <string>

#include "board/board.h"
#include "front/game.h"
#include "runtime/settings.h"
#include "tests/support/engine_setup.h"

namespace {

TEST(SideChange, RefusedWhenTheSideNotToMoveWouldBeInCheck) {
  init_engine_for_tests();
  struct side_case {
    const char* fen;
    int side;
    bool given;
    const char* fen_after;  // the position afterwards
  };
  const side_case cases[] = {
      // Black to move with its king on the rook's file: "white" would let
      // the rook take the king.
      {"4k3/8/8/8/8/8/4R3/4K3 b - - 0 1", colour_white, false, "4k3/8/8/8/8/8/4R3/4K3 b - - 0 1"},
      // Naming the side already to move changes nothing but the e.p. square.
      {"4k3/8/8/8/8/8/4R3/4K3 b - - 0 1", colour_black, true, "4k3/8/8/8/8/8/4R3/4K3 b - - 0 1"},
      // White in check by the bishop: black may not be given the move.
      {"4k3/8/8/b7/8/8/8/4K3 w - - 0 1", colour_black, false, "4k3/8/8/b7/8/8/8/4K3 w - - 0 1"},
      {"4k3/8/8/8/8/8/8/4K3 w - - 0 1", colour_black, true, "4k3/8/8/8/8/8/8/4K3 b - - 0 1"},
      {"rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 2", colour_white, true,
       "rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq - 0 2"},
  };
  for (const auto& c : cases) {
    setup_fen(c.fen);
    computer_side = colour_empty;
    const uint64_t key = hash_key;
    testing::internal::CaptureStdout();
    const int given = give_move_to(c.side);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(given, c.given ? 1 : 0) << c.fen;
    EXPECT_EQ(current_fen(), c.fen_after) << c.fen;
    if (c.given) {
      EXPECT_EQ(computer_side, c.side ^ 1) << c.fen;
      EXPECT_EQ(out, "") << c.fen;
    } else {
      // Refused as a whole: the engine side and the key stay too.
      EXPECT_EQ(computer_side, colour_empty) << c.fen;
      EXPECT_EQ(hash_key, key) << c.fen;
      EXPECT_EQ(out, std::string("Illegal position (the side not to move is in check): ") +
                         (c.side == colour_white ? "white" : "black") + "\n")
          << c.fen;
    }
  }
}

}  // namespace
