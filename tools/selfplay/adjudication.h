// Adjudication of self-play games that are clearly decided or clearly
// drawn, from the search scores of consecutive plies.
#pragma once

struct adjudication_rules {
  // A win: for win_plies consecutive plies the searches of both sides (the
  // plies alternate between them) put the same side at win_score or more
  // ahead; a mate score counts as such a score. win_plies 0: never.
  int win_score;
  int win_plies;
  // A draw: for draw_plies consecutive plies, all at or after full move
  // draw_from_move, every score lies within -draw_score..draw_score.
  // draw_plies 0: never.
  int draw_score;
  int draw_plies;
  int draw_from_move;
};

struct adjudication_state {
  int win_run;     // consecutive plies with the same side ahead by win_score
  int win_leader;  // 0 white, 1 black: the side ahead in that run
  int draw_run;    // consecutive plies within the draw band
};

void reset_adjudication(adjudication_state* s);

// Takes the search score of one ply (side to move's view; side 0 white, 1
// black) and the position's full-move number. Returns the adjudicated
// result for white (0 black won, 1 draw, 2 white won), or -1 to play on.
int adjudicate(const adjudication_rules* rules, adjudication_state* s, int score, int side, int full_move);
