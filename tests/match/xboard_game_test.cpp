// A full game between two instances of the real program, each driven
// through the xboard dialect as an interface drives it: clocks sent with
// "time" and "otim", the opponent's moves with "usermove", pondering on.
// This test keeps the referee board in its own process and checks every
// move against it.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "board/attack.h"
#include "board/board.h"
#include "board/fen.h"
#include "board/makemove.h"
#include "board/movegen.h"
#include "tests/e2e/xboard_session.h"
#include "tests/support/engine_setup.h"

namespace {

int legal_move_count() { return (int)legal_moves().size(); }

// The announcement the engines make for the referee's position, or "" when
// the game goes on.
std::string expected_announcement() {
  if (legal_move_count() == 0) {
    if (in_check(side_to_move)) return side_to_move == colour_white ? "0-1 {Black mates}" : "1-0 {White mates}";
    return "1/2-1/2 {Stalemate}";
  }
  if (fifty_counter > 0 && count_repetitions() == 2) return "1/2-1/2 {Draw by repetition}";
  if (fifty_counter >= 100) return "1/2-1/2 {Draw by fifty move rule}";
  return "";
}

TEST(XboardGame, TwoEnginesPlayAFullGameWithLegalMovesAndNoTimeLoss) {
  setup_fen(start_position_fen);
  xboard_session white, black;
  xboard_session* side[2] = {&black, &white};  // by colour code: 0 black, 1 white
  for (xboard_session* e : {&white, &black}) {
    e->send("protover 2");
    e->send("new");
    e->send("level 0 0:10 0.1");
    e->send("hard");
    ASSERT_EQ(e->sync().size(), 10u);  // the features
  }
  // Ten seconds each and a tenth of a second per move, in centiseconds.
  long long clock_cs[2] = {1000, 1000};
  const long long increment_cs = 10;
  const int max_plies = 200;
  std::string last_move, announcement;
  int plies = 0;
  for (; plies < max_plies; ++plies) {
    const int mover = side_to_move;
    xboard_session& engine = *side[mover];
    engine.send("time " + std::to_string(clock_cs[mover]));
    engine.send("otim " + std::to_string(clock_cs[mover ^ 1]));
    const auto start = std::chrono::steady_clock::now();
    engine.send(plies == 0 ? "go" : "usermove " + last_move);
    std::vector<std::string> seen;
    ASSERT_TRUE(engine.read_until("move ", &seen)) << "no move at ply " << plies;
    const auto used = std::chrono::steady_clock::now() - start;
    for (const auto& line : seen) {
      EXPECT_EQ(line.rfind("Illegal", 0), std::string::npos) << line;
      EXPECT_EQ(line.rfind("Error", 0), std::string::npos) << line;
    }
    clock_cs[mover] -= std::chrono::duration_cast<std::chrono::milliseconds>(used).count() / 10;
    ASSERT_GT(clock_cs[mover], 0) << "time lost at ply " << plies;
    clock_cs[mover] += increment_cs;
    last_move = engine_move_in(seen);
    ASSERT_EQ(play(last_move.c_str()), 1) << "illegal move " << last_move << " at ply " << plies;
    announcement = expected_announcement();
    if (!announcement.empty()) {
      ++plies;
      break;
    }
  }
  EXPECT_GT(plies, 1);
  std::printf("game over after %d plies: %s\n", plies, announcement.empty() ? "no end by rule" : announcement.c_str());
  // The side that made the last move announces a finished game after it;
  // the other side gets the move in force mode and announces it too.
  xboard_session& last_mover = *side[side_not_to_move];
  xboard_session& receiver = *side[side_to_move];
  const auto mover_lines = last_mover.sync();
  receiver.send("force");
  receiver.send("usermove " + last_move);
  const auto receiver_lines = receiver.sync();
  if (!announcement.empty()) {
    EXPECT_TRUE(has_line(mover_lines, announcement)) << announcement;
    EXPECT_TRUE(has_line(receiver_lines, announcement)) << announcement;
  } else {
    EXPECT_FALSE(has_prefix(receiver_lines, "1-0")) << "the referee saw no end";
    EXPECT_FALSE(has_prefix(receiver_lines, "0-1"));
    EXPECT_FALSE(has_prefix(receiver_lines, "1/2-1/2"));
  }
  for (xboard_session* e : {&white, &black}) {
    e->send("result *");
    e->send("quit");
    std::vector<std::string> rest;
    EXPECT_TRUE(e->read_until("# Bye", &rest));
    EXPECT_EQ(e->wait_exit(), 0);
  }
}

}  // namespace
