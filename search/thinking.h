// Thinking lines of the three dialects, printed after each iteration and
// each aspiration failure and with the answer, and the MultiPV lines of the
// UCI dialect.
#pragma once
#include <cstddef>
#include <cstdint>

// The UCI score part: "cp N" within +-9000 (score x 60 / 100), else "mate N"
// with the moves to mate (a bitbase result counted from its own scale).
void format_uci_score(char* out, size_t size, int score);
// The score an xboard line shows: score x 60 / 100 within +-9000, else the
// internal score of a mate at that distance (a bitbase result moved onto
// the mate scale); negated while pondering.
int xboard_shown_score(int score, int pondering);

// Writes the line (with its line end) that print_search_line prints, for an
// elapsed time in milliseconds; returns its length. The xboard line is cut
// at 255 characters.
int format_search_line(char* out, size_t size, int depth, int score, int bound, uint32_t elapsed_ms);
// Prints the line when the dialect shows thinking (UCI always, the others
// after "post") and the budget is 20 ms or more.
void print_search_line(int depth, int score, int bound);
// The line of the answer, an exact one for the completed iteration that
// chose it, printed before the answer where thinking is shown, whatever
// the budget, when the search printed no line or its latest line started
// with another move: every answer comes with a score.
void print_answer_line(int depth, int score);
// Forgets the lines printed, at the start of every single-line search.
void reset_search_lines();

// The MultiPV line of line number line (1 first) with the line in
// pv_table[0]: no bound marks, printed for every reported line.
int format_multipv_line(char* out, size_t size, int depth, int line, int score, uint32_t elapsed_ms);
void print_multipv_line(int depth, int line, int score);
