// The match driver's referee on games whose end is known.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "tests/match/referee.h"

namespace {

// Plays the moves one by one; the state after the last, or -1 when a move
// was refused.
int state_after(const std::string& line) {
  std::vector<std::string> moves;
  std::istringstream in(line);
  game_state state = game_going;
  for (std::string m; in >> m;) {
    if (state != game_going) return -2;  // a move after the end
    if (!referee_play(moves, m, &state)) return -1;
  }
  return state;
}

TEST(Referee, KnowsHowGamesEnd) {
  const struct {
    const char* moves;
    int state;
  } cases[] = {
      {"e2e4", game_going},
      {"f2f3 e7e5 g2g4 d8h4", game_mate},
      // The shortest known stalemate from the start position.
      {"e2e3 a7a5 d1h5 a8a6 h5a5 h7h5 h2h4 a6h6 a5c7 f7f6 c7d7 e8f7 d7b7 d8d3 b7b8 d3h7 b8c8 f7g6 c8e6",
       game_stalemate},
      // The start position for the third time.
      {"g1f3 g8f6 f3g1 f6g8 g1f3 g8f6 f3g1 f6g8", game_repetition},
      {"g1f3 g8f6 f3g1 f6g8 g1f3 g8f6 f3g1", game_going},
      {"e2e5", -1},
      {"e2e4 e7e5 e1e3", -1},
      {"f2f3 e7e5 g2g4 d8h4 a2a3", -2},
  };
  for (const auto& c : cases) EXPECT_EQ(state_after(c.moves), c.state) << c.moves;
}

}  // namespace
