// The principal-variation node searches (single-line and MultiPV), the
// quiescence search and the null move.
#pragma once
#include <cstdint>

#include "board/attack.h"
#include "board/board.h"
#include "eval/score.h"

// Whether the side to move is in check, remembered for the last position
// asked about (by its key): a node asks right after its parent asked the
// same of the move that led to it, and then the answer costs a compare.
// The answer itself comes from the last move's squares where it can.
extern uint64_t check_answer_key;
extern int check_answer;
inline int side_to_move_in_check() {
  if (hash_key != check_answer_key || check_answer < 0) {
    check_answer_key = hash_key;
    check_answer = side_to_move_checked_by_last_move();
  }
  return check_answer;
}

int search_node(int alpha, int beta, int depth, int null_ok);

// The node search below the root of the MultiPV search: the node search with
// the MultiPV constants. multipv_lines_reported (1 at start) is the number
// of lines the MultiPV driver printed in its latest report; it chooses the
// extensions and reductions.
extern int multipv_lines_reported;
int multipv_search(int alpha, int beta, int depth, int null_ok);
int quiescence_search(int alpha, int beta, int level);
void make_null_move();
void unmake_null_move();
