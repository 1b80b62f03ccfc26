// The MultiPV search of the UCI dialect: the best N root moves, each with an
// exact score and its own line, reported one info line per move and
// iteration.
#pragma once
#include "board/board.h"

struct multipv_result {
  packed_move move;
  int score;                    // from the side to move's view
  packed_move pv[max_ply + 1];  // pv[0] the move itself, pv[1] the expected reply
  int pv_length;                // at most max_ply
};

constexpr int multipv_record_slots = 64;
extern multipv_result multipv_results[multipv_record_slots];
extern int multipv_result_count;
// The number of lines the running search reports: the MultiPV setting, or
// the number of legal root moves when there are fewer (for that search
// only; the setting itself stays).
extern int multipv_lines;

// The MultiPV searches' test of input and clock: "stop" or the end of the
// budget sets stop_search.
void multipv_input_and_clock();
// Runs one MultiPV search of the current position with the limits set
// (search_mode 1 or 3). Afterwards the records hold the last root search's
// moves and pv_table[0] holds line 1 of the last report.
void multipv_iterate();
// Searches every root move; returns the best record's score, the best
// score seen when there is no record, or 0 when the search was stopped.
int multipv_root_search(int alpha, int beta, int depth);
// Orders the records by score, highest first.
void sort_multipv_results();
// The answer of a MultiPV search: line 1 of its last report as
// multipv_iterate left it; when it reported nothing, the first record's
// move and its reply into pv_table[0] (when there is a record).
void settle_multipv_answer();
