#include "tests/match/referee.h"

#include <mutex>

#include "board/attack.h"
#include "board/board.h"
#include "board/fen.h"
#include "board/makemove.h"
#include "board/movegen.h"
#include "runtime/settings.h"
#include "tests/support/engine_setup.h"
#include "search/position_setup.h"

namespace {

std::mutex board_lock;

bool has_legal_move() {
  ply = 0;
  generate_moves();
  for (int i = ply_move_start[0]; i < ply_move_start[1]; ++i) {
    if (!apply_move(move_stack[i].move)) continue;
    undo_move();
    return true;
  }
  return false;
}

// Neither side can mate: kings with at most one knight or bishop between them.
bool dead_material() {
  int minors = 0;
  for (int s = 0; s < 64; ++s) {
    switch (square_piece[s]) {
      case piece_pawn:
      case piece_rook:
      case piece_queen: return false;
      case piece_knight:
      case piece_bishop: ++minors; break;
      default: break;
    }
  }
  return minors <= 1;
}

}  // namespace

const char* game_state_name(game_state state) {
  switch (state) {
    case game_going: return "going";
    case game_mate: return "mate";
    case game_stalemate: return "stalemate";
    case game_repetition: return "repetition";
    case game_fifty_moves: return "fifty moves";
    case game_dead_material: return "dead material";
  }
  return "?";
}

int referee_play(std::vector<std::string>& moves, const std::string& move, game_state* state) {
  std::lock_guard<std::mutex> guard(board_lock);
  init_engine_for_tests();
  // Set-ups in the UCI mode leave the hash tables alone: the referee has no
  // use for them and a clear per move would only cost time.
  protocol_mode = 2;
  if (set_up_position(start_position_fen) != 1) return 0;
  for (const auto& m : moves)
    if (!play(m.c_str())) return 0;
  if (!play(move.c_str())) return 0;
  moves.push_back(move);
  if (!has_legal_move()) *state = in_check(side_to_move) ? game_mate : game_stalemate;
  else if (count_repetitions() >= 2) *state = game_repetition;
  else if (fifty_counter >= 100) *state = game_fifty_moves;
  else if (dead_material()) *state = game_dead_material;
  else *state = game_going;
  return 1;
}
