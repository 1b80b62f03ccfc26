// One self-play game: the engine's own search, at a fixed depth or with a
// node limit per move, plays both sides from a varied start, and the
// positions it searched become training records labelled with the search
// score and the game's result.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "board/board.h"
#include "tools/common/random_stream.h"
#include "tools/datagen/training_record.h"
#include "tools/selfplay/adjudication.h"

constexpr int selfplay_ply_cap_limit = 900;  // the largest --max-plies
constexpr int selfplay_random_plies_limit = 40;
constexpr int selfplay_game_moves = selfplay_ply_cap_limit + selfplay_random_plies_limit;
// A node-limited move stops hard at this many times its soft limit. With
// the soft limit alone half of the searches end within 1.5 times it, nine
// in ten within 3 times and nineteen in twenty within 4 times, but a few
// run to 50 or 100 times it (aspiration re-searches, tactical blow-ups).
// At 5 times the hard stop cuts about one search in fifty, losing its last
// iteration, and saves 2 to 3 % of the nodes; it bounds the worst move's
// cost rather than the mean.
constexpr uint64_t selfplay_hard_node_factor = 5;

struct selfplay_settings {
  int depth;                 // the deepest iteration of a move's search
  int random_plies;          // uniformly random legal moves after the start
  double handicap_fraction;  // share of games from the start position with material removed
  int max_plies;             // searched plies after which the game is a draw
  bool all_positions;        // every searched position, not only the quiet ones
  adjudication_rules adjudication;
  const std::vector<std::string>* openings;  // start positions; none: the start position
  // No new iteration once a move's search has spent this many nodes, and
  // a stop at selfplay_hard_node_factor times it; 0 for none (the search
  // then runs to the depth).
  uint64_t nodes;
};

enum selfplay_end {
  end_mate,
  end_stalemate,
  end_fifty_moves,
  end_repetition,
  end_dead_material,
  end_ply_cap,
  end_adjudicated_win,
  end_adjudicated_draw
};

struct selfplay_game {
  char start_fen[128];   // the chosen start, before the random plies
  int result_for_white;  // 0 black won, 1 draw, 2 white won
  selfplay_end end;
  int opening_moves;  // moves[0 .. opening_moves - 1] are the random plies
  int move_count;
  packed_move moves[selfplay_game_moves];  // every move played from start_fen
  int scores[selfplay_game_moves];         // search score of each searched move, mover's view
  int record_count;
  training_record records[selfplay_game_moves];  // results filled in
  // The searches of the game: how many, their nodes, the depths of their
  // last completed iterations, and how many the hard node limit stopped.
  int searches;
  uint64_t nodes;
  int depths;
  int hard_stops;
};

// Scores beyond +-9000 are mates, as the engine's output shows them.
inline bool is_mate_score(int score) { return score > 9000 || score < -9000; }

// Prepares this process's engine: tables, the network (from network_path,
// or the compiled-in one when null), the evaluation (network_on 0: the
// hand-crafted one), hash tables of hash_mb, no book, no thinking output,
// console dialect so that nothing reads standard input. Returns 0, or -1
// when the network file cannot be loaded.
int init_selfplay_engine(const char* network_path, int network_on, int hash_mb);

// 1 when the text sets up a position the engine accepts (the position is
// then the current one).
int selfplay_start_accepted(const char* fen);

// Plays one game; returns 0, or -1 when the engine gave no legal move.
int play_selfplay_game(const selfplay_settings* settings, random_stream* r, selfplay_game* game);
