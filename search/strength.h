// Strength limits of the UCI dialect and the weakened move choice.
#pragma once
#include <cstdint>

#include "board/board.h"

extern int strength_depth_limit;  // 0 = none
extern int weakness;              // 0 = full strength, else 1..150
// The preset "Random_Move" is in force: the weakened choice plays a random
// legal root move.
extern uint8_t random_move_mode;
// The Elo drawn for the current preset; 0 = draw anew at the next update.
extern int level_elo;
// The last strength message printed (at most 255 characters).
extern char last_strength_message[256];

// The strongest label (CCRL) that still gets a limit; every label above it
// plays at full strength. At 10+0.1, on the rating scale the tables were
// measured on (Stockfish's own UCI_Elo), a weakness of 10 plays about
// 2,140 and full strength about 2,350 (100 games against UCI_Elo 2250 gave
// 2354 +/- 65): the labels above are nearer their label at full strength.
constexpr int full_strength_elo = 2170;

constexpr int random_easy_level_count = 13;
// The values of "Random Easy Level", index 1 to 13 at [0] to [12].
extern const char* const random_easy_level_names[random_easy_level_count];

// Recomputes the depth limit and the weakness from the six strength
// settings and prints the strength message when it changed.
void update_strength_limits();
// The Elo of a skill level (200 at 0 and 1, 3200 from 100).
int skill_to_elo(int skill);
// The skill for an Elo of 201..3199.
int elo_to_skill(int elo);
// The weakness for an Elo.
int weakness_for_elo(int elo);
// The exchange value below which the weakened choice drops a capture.
int see_threshold_for_elo(int elo);
// Replaces the search's best move by a randomised choice among the best
// searched root moves (rand() decides; the UCI dialect seeds it) and
// clears the ponder move. moves and scores are the last root search's
// results in its order, count entries (the number of legal root moves);
// an entry that holds no move is passed over.
void choose_weakened_move(const packed_move* moves, const int* scores, int count);
