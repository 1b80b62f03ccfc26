/*
 * Counts two separate runs over the scores of successive plies and gives a verdict once either is
 * long enough; the state must be reset before each game.
 */
#include "tools/selfplay/adjudication.h"

void reset_adjudication(adjudication_state* s) {
  s->win_run = 0;
  s->win_leader = 0;
  s->draw_run = 0;
}

int adjudicate(const adjudication_rules* rules, adjudication_state* s, int score, int side, int full_move) {
  const int for_white = side == 0 ? score : -score;
  if (for_white >= rules->win_score || -for_white >= rules->win_score) {
    const int leader = for_white > 0 ? 0 : 1;
    // A change of leader starts a new run: 1200 for white, then 1200 for black, leaves win_run at
    // 1.
    if (s->win_run > 0 && leader != s->win_leader) s->win_run = 0;
    s->win_leader = leader;
    ++s->win_run;
  } else {
    s->win_run = 0;
  }
  if (full_move >= rules->draw_from_move && score <= rules->draw_score && score >= -rules->draw_score) ++s->draw_run;
  else s->draw_run = 0;

  if (rules->win_plies > 0 && s->win_run >= rules->win_plies) return s->win_leader == 0 ? 2 : 0;
  if (rules->draw_plies > 0 && s->draw_run >= rules->draw_plies) return 1;
  return -1;
}
