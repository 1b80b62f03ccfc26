// The compiled-in trained network: it loads under its name and credit
// line, can be written as text, scores the start position near zero and
// values material sensibly from both sides' view. Skipped while the build
// embeds the untrained placeholder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "board/board.h"
#include "board/fen.h"
#include "eval/evaluate.h"
#include "nn/accumulator.h"
#include "nn/forward.h"
#include "nn/network.h"
#include "tests/support/engine_setup.h"
#include "tests/support/test_names.h"

#ifndef VELMORA_NETWORK_TRAINED
#define VELMORA_NETWORK_TRAINED 0
#endif

namespace {

class TrainedNetworkTest : public testing::Test {
 protected:
  void SetUp() override {
    if (!VELMORA_NETWORK_TRAINED) GTEST_SKIP() << "the build embeds the untrained placeholder";
    init_engine_for_tests();
    restore_builtin_network();
  }
  // Network score of a FEN for its side to move, through the engine's own
  // accumulator of the set-up position.
  int score_of(const char* fen) {
    setup_fen(fen);
    return evaluate_network();
  }
};

TEST_F(TrainedNetworkTest, LoadsUnderItsNameAndCreditLine) {
  testing::internal::CaptureStdout();
  const int loaded = nn_load_from_memory(&builtin_network_image, nn_image_size);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(loaded, 0);
  EXPECT_EQ(out, "info debug NN memory load: 750-s_eval-65 by Corvin Mayle & Tobin Hask\n");
  EXPECT_EQ(builtin_network_image.spare, 0);
}

// The text form holds only -128..127; the first layer must fit so that
// "network.txt" written from this image converts back to it exactly.
TEST_F(TrainedNetworkTest, FirstLayerFitsTheTextForm) {
  int outside = 0;
  for (const auto& row : builtin_network_image.W0)
    for (int16_t w : row) outside += (w < -128 || w > 127);
  for (int16_t b : builtin_network_image.B0) outside += (b < -128 || b > 127);
  EXPECT_EQ(outside, 0);
}

// The self-play networks give the side to move a small edge (42 internal
// units, 25 cp as shown, with generation 7), so "nearly level" allows 60.
TEST_F(TrainedNetworkTest, StartPositionIsNearlyLevel) {
  const int white_to_move = score_of(start_position_fen);
  EXPECT_LT(std::abs(white_to_move), 60) << white_to_move;
  const int black_to_move = score_of("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq - 0 1");
  EXPECT_LT(std::abs(black_to_move), 60) << black_to_move;
}

// Start positions with one piece missing. `white_up` says which side has
// the extra material; the score is read from both sides' view.
struct material_case {
  const char* what;
  const char* placement_and_castling;  // FEN without side to move
  const char* rest;                    // castling, e.p., counters
  bool white_up;
  int at_least;  // the advantage must score at least this
};

// The missing d-pawn opens lines for the side without it, which the
// self-play networks weigh against the pawn: a pawn up scores 20 and more.
const material_case material_cases[] = {
    {"pawn up (white)", "rnbqkbnr/ppp1pppp/8/8/8/8/PPPPPPPP/RNBQKBNR", "KQkq - 0 1", true, 20},
    {"pawn up (black)", "rnbqkbnr/pppppppp/8/8/8/8/PPP1PPPP/RNBQKBNR", "KQkq - 0 1", false, 20},
    {"knight up (white)", "r1bqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR", "KQkq - 0 1", true, 180},
    {"knight up (black)", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/R1BQKBNR", "KQkq - 0 1", false, 180},
    {"bishop up (white)", "rn1qkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR", "KQkq - 0 1", true, 180},
    {"rook up (white)", "1nbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR", "KQk - 0 1", true, 300},
    {"rook up (black)", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/1NBQKBNR", "Kkq - 0 1", false, 300},
    {"queen up (white)", "rnb1kbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR", "KQkq - 0 1", true, 600},
    {"queen up (black)", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNB1KBNR", "KQkq - 0 1", false, 600},
    {"queen against rook, endgame", "4k3/8/8/8/8/8/3r4/3QK3", "- - 0 1", true, 250},
    {"rook and king against king", "8/8/4k3/8/8/8/8/R3K3", "Q - 0 1", true, 300},
};

class MaterialTableTest : public TrainedNetworkTest, public testing::WithParamInterface<material_case> {};

TEST_P(MaterialTableTest, AdvantageScoresFromBothSides) {
  const material_case& c = GetParam();
  const std::string w = std::string(c.placement_and_castling) + " w " + c.rest;
  const std::string b = std::string(c.placement_and_castling) + " b " + c.rest;
  const int white_view = score_of(w.c_str());  // white to move
  const int black_view = score_of(b.c_str());  // black to move
  const int sign = c.white_up ? 1 : -1;
  EXPECT_GE(sign * white_view, c.at_least) << c.what << ": white to move scores " << white_view;
  EXPECT_GE(-sign * black_view, c.at_least) << c.what << ": black to move scores " << black_view;
}

// Each case is named after its description ("knight_up_white").
INSTANTIATE_TEST_SUITE_P(Cases, MaterialTableTest, testing::ValuesIn(material_cases),
                         [](const testing::TestParamInfo<material_case>& info) {
                           return test_case_name(info.param.what);
                         });

// The extra piece is worth more the heavier it is: queen > rook > knight >
// pawn > nothing, for the side to move.
TEST_F(TrainedNetworkTest, HeavierExtraPieceScoresHigher) {
  const int level = score_of(start_position_fen);
  const int pawn = score_of("rnbqkbnr/ppp1pppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
  const int knight = score_of("r1bqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
  const int rook = score_of("1nbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQk - 0 1");
  const int queen = score_of("rnb1kbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
  EXPECT_LT(level, pawn);
  EXPECT_LT(pawn, knight);
  EXPECT_LT(knight, rook);
  EXPECT_LT(rook, queen);
  EXPECT_GT(queen, pawn + 400);
}

}  // namespace
