// How a game stands under the rules, on the engine's board: the legal moves
// of the current position and the endings that need no adjudication.
#pragma once
#include "board/board.h"

enum rules_state { rules_going, rules_mate, rules_stalemate, rules_fifty_moves, rules_repetition, rules_dead_material };

// Legal moves of the current position into out[] (generated at ply 0, as
// the front ends do); returns their count.
int legal_moves(packed_move* out, int capacity);
// Neither side can mate: kings with at most one knight or bishop between them.
int insufficient_material();
// The state of the current position, given its number of legal moves: mate
// and stalemate first, then the fifty-move rule, the third occurrence of a
// position and dead material.
rules_state game_rules_state(int legal_move_count);
// Result for white (0 black won, 1 draw, 2 white won) of a game that ends
// in state with side to move (the engine's colour code); -1 while going.
int rules_result_for_white(rules_state state, int side);
