// The rules of the game for the match driver, on the engine's own board
// code: whether a move is legal and how a game stands. The board is one
// global state, so every call takes a lock and replays the game from the
// start position; callers on several threads may use it at once.
#pragma once
#include <string>
#include <vector>

enum game_state { game_going, game_mate, game_stalemate, game_repetition, game_fifty_moves, game_dead_material };

const char* game_state_name(game_state state);

// Plays move after the moves of the game: 1 and the state after it when it
// is a legal move (the move is added to moves), 0 when it is not.
int referee_play(std::vector<std::string>& moves, const std::string& move, game_state* state);
