// Self-play games played in-process: the records they write are checked
// against the game replayed from its start, move by move.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "board/attack.h"
#include "board/board.h"
#include "board/fen.h"
#include "board/makemove.h"
#include "board/movegen.h"
#include "search/control.h"
#include "tests/tools/selfplay_engine.h"
#include "tools/common/game_rules.h"

namespace {

const std::vector<std::string> openings = {
    "rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq - 0 2",
    "rnbqkb1r/pppppppp/5n2/8/3P4/8/PPP1PPPP/RNBQKBNR w KQkq - 1 2",
    "r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3",
};

// Depth 3, or a node limit with no depth limit.
selfplay_settings settings_for_tests(bool all_positions, uint64_t nodes = 0) {
  selfplay_settings s{nodes ? max_depth : 3, 2, 0.3, 120, all_positions, {1000, 6, 10, 10, 30}, &openings, nodes};
  return s;
}

// The board of a record as square codes (network numbering, -1 empty).
std::vector<int> record_codes(const training_record& r) {
  std::vector<int> codes(64, -1);
  int squares[32], piece_codes[32];
  const int n = unpack_record_board(&r, squares, piece_codes);
  for (int i = 0; i < n; ++i) codes[squares[i]] = piece_codes[i];
  return codes;
}

std::vector<int> board_codes() {
  std::vector<int> codes(64, -1);
  for (int q = 0; q < 64; ++q)
    if (square_piece[q] != piece_empty) codes[q ^ 56] = (square_colour[q] == colour_white ? 0 : 6) + square_piece[q];
  return codes;
}

// Replays a game and checks every record, the filter and the ending.
// Returns the number of searched positions the filter left out.
int check_game(const selfplay_game& game, const selfplay_settings& s, int game_index) {
  SCOPED_TRACE("game " + std::to_string(game_index) + " from " + game.start_fen);
  EXPECT_EQ(set_position_from_fen(game.start_fen), 1);
  const int start_ply = game_ply + history_ply_offset;
  EXPECT_EQ(game.opening_moves, s.random_plies);
  EXPECT_GE(game.result_for_white, 0);
  EXPECT_LE(game.result_for_white, 2);
  int next_record = 0, searched = 0, left_out = 0;
  std::vector<bool> mover_white(game.move_count);
  for (int i = 0; i < game.move_count; ++i) {
    const packed_move m = game.moves[i];
    mover_white[i] = side_to_move == colour_white;
    if (i >= game.opening_moves) {
      ++searched;
      const int score = game.scores[i];
      const bool quiet =
          !in_check(side_to_move) && !(move_flags(m) & (move_capture | move_promotion)) && !is_mate_score(score);
      left_out += !(s.all_positions || quiet);
      if (s.all_positions || quiet) {
        if (next_record >= game.record_count) {
          ADD_FAILURE() << "no record for ply " << start_ply + i;
          return left_out;
        }
        const training_record& r = game.records[next_record++];
        EXPECT_EQ(r.ply, start_ply + i);
        EXPECT_EQ(record_codes(r), board_codes()) << "ply " << r.ply;
        EXPECT_EQ(r.side, side_to_move == colour_white ? 0 : 1);
        EXPECT_EQ(r.score, is_mate_score(score) ? 0 : score);
        const int for_side = r.side == 0 ? game.result_for_white : 2 - game.result_for_white;
        EXPECT_EQ(r.result, for_side) << "ply " << r.ply;
        EXPECT_EQ(r.spare, 0);
      }
    }
    rebase_history();
    if (!apply_move(m)) {
      ADD_FAILURE() << "illegal move " << i;
      return left_out;
    }
    ply = 0;
  }
  EXPECT_EQ(next_record, game.record_count);

  // The ending: the rules' state of the final position, the ply cap, or
  // the adjudication's scores.
  packed_move moves[256];
  const rules_state state = game_rules_state(legal_moves(moves, 256));
  switch (game.end) {
    case end_mate:
      EXPECT_EQ(state, rules_mate);
      EXPECT_EQ(game.result_for_white, side_to_move == colour_white ? 0 : 2);
      break;
    case end_stalemate: EXPECT_EQ(state, rules_stalemate); break;
    case end_fifty_moves: EXPECT_EQ(state, rules_fifty_moves); break;
    case end_repetition: EXPECT_EQ(state, rules_repetition); break;
    case end_dead_material: EXPECT_EQ(state, rules_dead_material); break;
    case end_ply_cap:
      EXPECT_EQ(state, rules_going);
      EXPECT_EQ(searched, s.max_plies);
      break;
    case end_adjudicated_win:
      EXPECT_EQ(state, rules_going);
      EXPECT_GE(searched, s.adjudication.win_plies);
      for (int k = game.move_count - s.adjudication.win_plies; k < game.move_count; ++k) {
        const int for_white = mover_white[k] ? game.scores[k] : -game.scores[k];
        const int for_winner = game.result_for_white == 2 ? for_white : -for_white;
        EXPECT_GE(for_winner, s.adjudication.win_score) << "move " << k;
      }
      break;
    case end_adjudicated_draw:
      EXPECT_EQ(state, rules_going);
      EXPECT_EQ(game.result_for_white, 1);
      for (int k = game.move_count - s.adjudication.draw_plies; k < game.move_count; ++k) {
        EXPECT_LE(game.scores[k], s.adjudication.draw_score);
        EXPECT_GE(game.scores[k], -s.adjudication.draw_score);
      }
      break;
  }
  if (game.end != end_mate && game.end != end_adjudicated_win) {
    EXPECT_EQ(game.result_for_white, 1);
  }
  return left_out;
}

struct records_case {
  const char* name;
  bool all_positions;
  uint64_t nodes;
};

class SelfplayRecords : public ::testing::TestWithParam<records_case> {};

TEST_P(SelfplayRecords, MatchTheReplayedGame) {
  prepare_selfplay_engine();
  const selfplay_settings s = settings_for_tests(GetParam().all_positions, GetParam().nodes);
  random_stream r;
  seed_random(&r, 11);
  static selfplay_game game;
  int decided = 0, records = 0, left_out = 0, sides[2] = {0, 0}, searches = 0, depths = 0, hard_stops = 0;
  uint64_t nodes = 0;
  for (int g = 0; g < 12; ++g) {
    ASSERT_EQ(play_selfplay_game(&s, &r, &game), 0);
    left_out += check_game(game, s, g);
    EXPECT_EQ(game.searches, game.move_count - game.opening_moves) << "game " << g;
    searches += game.searches;
    nodes += game.nodes;
    depths += game.depths;
    hard_stops += game.hard_stops;
    decided += game.result_for_white != 1;
    records += game.record_count;
    for (int i = 0; i < game.record_count; ++i) ++sides[game.records[i].side];
  }
  // The dozen games hold decided ones, records of both colours, and in the
  // quiet mode positions the filter left out.
  EXPECT_GT(decided, 0);
  EXPECT_GT(records, 100);
  EXPECT_GT(sides[0], 0);
  EXPECT_GT(sides[1], 0);
  if (s.all_positions) {
    EXPECT_EQ(left_out, 0);
  } else {
    EXPECT_GT(left_out, 0);
  }
  // The search figures: a fixed depth is always reached (a single legal
  // move stops the search earlier) and never stopped; a node limit ends the
  // searches deeper than a few plies, cuts few of them, and holds the mean
  // between the soft and the hard limit.
  ASSERT_GT(searches, 0);
  if (!s.nodes) {
    EXPECT_LE(depths, searches * s.depth);
    EXPECT_GT(depths, searches * (s.depth - 1));
    EXPECT_EQ(hard_stops, 0);
  } else {
    EXPECT_GT(depths, searches * 4);
    EXPECT_LT(hard_stops, searches / 10);
    EXPECT_GE(nodes, searches * s.nodes / 2);
    EXPECT_LE(nodes, searches * s.nodes * selfplay_hard_node_factor);
  }
}

INSTANTIATE_TEST_SUITE_P(Modes, SelfplayRecords,
                         ::testing::Values(records_case{"QuietOnly", false, 0}, records_case{"AllPositions", true, 0},
                                           records_case{"NodeLimitQuietOnly", false, 1500},
                                           records_case{"NodeLimitAllPositions", true, 1500}),
                         [](const ::testing::TestParamInfo<records_case>& info) {
                           return std::string(info.param.name);
                         });

// Each game starts from cleared tables and history, as after "ucinewgame":
// a game played again from the same random state after other games is the
// same game.
TEST(SelfplayGames, DoNotDependOnEarlierGames) {
  prepare_selfplay_engine();
  const selfplay_settings s = settings_for_tests(false);
  static selfplay_game first, other, again;
  random_stream r;
  seed_random(&r, 21);
  const random_stream start = r;
  ASSERT_EQ(play_selfplay_game(&s, &r, &first), 0);
  for (int g = 0; g < 3; ++g) ASSERT_EQ(play_selfplay_game(&s, &r, &other), 0);
  r = start;
  ASSERT_EQ(play_selfplay_game(&s, &r, &again), 0);
  ASSERT_EQ(again.move_count, first.move_count);
  EXPECT_TRUE(std::equal(first.moves, first.moves + first.move_count, again.moves));
  EXPECT_TRUE(std::equal(first.scores, first.scores + first.move_count, again.scores));
  ASSERT_EQ(again.record_count, first.record_count);
  EXPECT_EQ(std::memcmp(first.records, again.records, sizeof(training_record) * first.record_count), 0);
}

// A move that ends the game by the rules decides it even when its score
// would end the game by adjudication at the same ply: the mate in one
// scores a mate, a win by the one-ply win rule, and the game must end as a
// mate. (The same order keeps a stalemating or a third repeating move from
// being recorded as an adjudicated win or draw.)
TEST(SelfplayGames, TheRulesComeBeforeAnAdjudication) {
  prepare_selfplay_engine();
  // Qg7 mates at once (the king on f6 guards g7).
  const std::vector<std::string> start = {"7k/8/5K2/8/8/8/8/6Q1 w - - 0 1"};
  const selfplay_settings s = {3, 0, 0.0, 120, true, {1000, 1, 10, 0, 0}, &start, 0};
  random_stream r;
  seed_random(&r, 5);
  static selfplay_game game;
  ASSERT_EQ(play_selfplay_game(&s, &r, &game), 0);
  EXPECT_EQ(game.move_count, 1);
  EXPECT_EQ(game.end, end_mate);
  EXPECT_EQ(game.result_for_white, 2);
}

}  // namespace
