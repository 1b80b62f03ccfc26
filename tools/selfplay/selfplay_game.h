// One self-play game: the engine's own search at a fixed depth plays both
// sides from a varied start, and the positions it searched become training
// records labelled with the search score and the game's result.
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

struct selfplay_settings {
  int depth;                 // search depth per move
  int random_plies;          // uniformly random legal moves after the start
  double handicap_fraction;  // share of games from the start position with material removed
  int max_plies;             // searched plies after which the game is a draw
  bool all_positions;        // every searched position, not only the quiet ones
  adjudication_rules adjudication;
  const std::vector<std::string>* openings;  // start positions; none: the start position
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
