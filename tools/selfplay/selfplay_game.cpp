#include "tools/selfplay/selfplay_game.h"

#include <cstdio>
#include <cstring>

#include "board/attack.h"
#include "board/fen.h"
#include "board/keys.h"
#include "board/makemove.h"
#include "board/movegen.h"
#include "book/book.h"
#include "eval/activity.h"
#include "eval/evaluate.h"
#include "eval/material.h"
#include "eval/pesto.h"
#include "nn/accumulator.h"
#include "nn/network.h"
#include "runtime/settings.h"
#include "search/table_setup.h"
#include "search/driver.h"
#include "search/ordering.h"
#include "search/position_setup.h"
#include "search/tt.h"
#include "tools/common/board_record.h"
#include "tools/common/game_rules.h"
#include "tools/common/handicap.h"

namespace {

// A new game's start: the position set up as the dialects set it up, then
// what "ucinewgame" clears (hash tables, counter-move and continuation
// tables, table age, book misses); the set-up itself clears the move
// history.
int set_up_new_game(const char* fen) {
  if (!set_up_position(fen)) return 0;
  clear_hash_tables();
  search_counter = 0;
  book_miss_count = 0;
  return 1;
}

// The score the root search gave the chosen move (its root record).
int root_score_of(packed_move m) {
  for (int i = 0; i < root_move_count; ++i)
    if (root_moves[i].move == m) return root_moves[i].score;
  return 0;
}

// The search of one move in the current position: to the settings' depth,
// with their node limits when they have one, no clock; the best move, or
// no_move. The game's search figures count it.
packed_move search_move(const selfplay_settings* s, int* score, selfplay_game* game) {
  protocol_mode = protocol_console;
  post_thinking = 0;
  ponder_now = 0;
  time_budget_ms = no_time_limit;
  max_search_depth = s->depth;
  current_limits.soft_node_limit = s->nodes;
  current_limits.node_limit = s->nodes * selfplay_hard_node_factor;
  search_mode = search_normal;
  find_best_move();
  search_mode = search_idle;
  ply = 0;
  // A stopped search had not completed the iteration it was in.
  game->searches += 1;
  game->nodes += node_count;
  game->depths += stop_search ? iteration_depth - 1 : iteration_depth;
  game->hard_stops += stop_search ? 1 : 0;
  *score = root_score_of(pv_table[0][0]);
  return pv_table[0][0];
}

void play_game_move(packed_move m) {
  rebase_history();
  apply_move(m);
  ply = 0;
}

bool chance(random_stream* r, double fraction) {
  return fraction > 0 && (double)(next_random(r) >> 11) * (1.0 / 9007199254740992.0) < fraction;
}

selfplay_end end_of_rules(rules_state state) {
  switch (state) {
    case rules_mate: return end_mate;
    case rules_stalemate: return end_stalemate;
    case rules_fifty_moves: return end_fifty_moves;
    case rules_repetition: return end_repetition;
    default: return end_dead_material;
  }
}

// Sets up a start (a handicap start, an opening or the start position) and
// plays the random plies; a start that ends the game during them is
// replaced by another.
void choose_start(const selfplay_settings* s, random_stream* r, selfplay_game* game) {
  packed_move moves[256];
  for (;;) {
    if (chance(r, s->handicap_fraction)) handicap_fen(r, game->start_fen, sizeof game->start_fen);
    else if (s->openings && !s->openings->empty())
      std::snprintf(game->start_fen, sizeof game->start_fen, "%s",
                    (*s->openings)[random_below(r, (int)s->openings->size())].c_str());
    else std::snprintf(game->start_fen, sizeof game->start_fen, "%s", start_position_fen);
    if (!set_up_new_game(game->start_fen)) continue;
    game->move_count = 0;
    bool going = true;
    for (int i = 0; i < s->random_plies && going; ++i) {
      const int count = legal_moves(moves, 256);
      going = game_rules_state(count) == rules_going;
      if (!going) break;
      const packed_move m = moves[random_below(r, count)];
      game->scores[game->move_count] = 0;
      game->moves[game->move_count++] = m;
      play_game_move(m);
    }
    if (going && game_rules_state(legal_moves(moves, 256)) == rules_going) break;
  }
  game->opening_moves = game->move_count;
}

}  // namespace

int init_selfplay_engine(const char* network_path, int network_on, int hash_mb) {
  generate_zobrist_keys();
  hash_size_mb = hash_mb;
  prepare_engine_tables(network_builtin);
  // A network file replaces the compiled-in image.
  if (network_path && nn_load(network_path) != 0) return -1;
  own_book_enabled = 0;
  book_available = 0;
  protocol_mode = protocol_console;
  post_thinking = 0;
  set_evaluation_mode(network_on);
  return set_up_position(start_position_fen) ? 0 : -1;
}

int selfplay_start_accepted(const char* fen) { return set_up_position(fen); }

int play_selfplay_game(const selfplay_settings* s, random_stream* r, selfplay_game* game) {
  choose_start(s, r, game);
  game->record_count = 0;
  game->searches = 0;
  game->nodes = 0;
  game->depths = 0;
  game->hard_stops = 0;
  adjudication_state adjudication;
  reset_adjudication(&adjudication);
  packed_move moves[256];
  int searched = 0;
  // An adjudication takes effect only if the move that triggered it did not
  // end the game by the rules: a move that mates, stalemates or repeats the
  // position for the third time decides the result itself.
  int verdict = -1;
  for (;;) {
    const int count = legal_moves(moves, 256);
    const rules_state state = game_rules_state(count);
    if (state != rules_going) {
      game->result_for_white = rules_result_for_white(state, side_to_move);
      game->end = end_of_rules(state);
      break;
    }
    if (verdict >= 0) {
      game->result_for_white = verdict;
      game->end = verdict == 1 ? end_adjudicated_draw : end_adjudicated_win;
      break;
    }
    if (searched >= s->max_plies) {
      game->result_for_white = 1;
      game->end = end_ply_cap;
      break;
    }
    int score = 0;
    const packed_move best = search_move(s, &score, game);
    bool legal = false;
    for (int i = 0; i < count && !legal; ++i) legal = moves[i] == best;
    if (!legal) return -1;

    const int history = game_ply + history_ply_offset;
    const bool quiet =
        !in_check(side_to_move) && !(move_flags(best) & (move_capture | move_promotion)) && !is_mate_score(score);
    if (s->all_positions || quiet)
      record_current_position(&game->records[game->record_count++], is_mate_score(score) ? 0 : score, history);

    const int side = side_to_move == colour_white ? 0 : 1;
    verdict = adjudicate(&s->adjudication, &adjudication, score, side, history / 2 + 1);
    game->scores[game->move_count] = score;
    game->moves[game->move_count++] = best;
    ++searched;
    play_game_move(best);
  }
  for (int i = 0; i < game->record_count; ++i)
    game->records[i].result = result_for_record_side(game->result_for_white, game->records[i].side);
  return 0;
}
