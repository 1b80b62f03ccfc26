/*
 * Builds the hand-crafted score in one fixed order: the sums are reset from material, the pawn and
 * piece stages run, assemble_hce blends them into one total per colour, and finish_hce turns the
 * difference into a score for the side to move. The stages communicate through the global working
 * sums, so none can be run alone or moved without checking what it reads. Material with few
 * winning chances is recognised by scale_endgame, whose category shrinks the final score.
 */
#include "eval/hce.h"

#include "eval/score.h"

#include "board/board.h"
#include "eval/activity.h"
#include "eval/material.h"
#include "eval/material_sums.h"
#include "eval/pawns.h"
#include "eval/pieces.h"

// By the number of own pieces in the enemy half.
static const int invasion_scale[16] = {0, 2, 5, 8, 12, 15, 20, 20, 20, 20, 20, 20, 20, 20, 20, 20};
// By the number of pieces reaching the enemy king's zone.
static const int king_attack_percent[8] = {0, 0, 50, 75, 88, 94, 97, 99};

void reset_hce_sums() {
  for (int c = 0; c < 2; ++c) {
    king_attack_counters[c] = {0, 0};
    contact_score[c] = 0;
    // Both phases start from the same material, with pawns at 75 each: 1000 of pieces and 8 pawns
    // give 1600.
    mg_score[c] = eg_score[c] = non_pawn_material[c] + 75 * piece_count[c][piece_pawn];
    invasion_count[c] = invasion_weight[c] = 0;
    bishop_shade[c] = 0;
  }
}

void assemble_hce(int* white_total, int* black_total) {
  for (int c = 0; c < 2; ++c) {
    const int n = invasion_count[c] > 15 ? 15 : invasion_count[c];
    // Invasion counts in the middlegame only. A knight, a bishop and a rook in the enemy half give
    // n = 3 and weight 4, so 8 * 4 / 2 = 16.
    mg_score[c] += invasion_scale[n] * invasion_weight[c] / 2;
  }

  const int* w = piece_count[colour_white];
  const int* b = piece_count[colour_black];
  // The phase is 0 with the full starting set of pieces (8 + 8 + 8 = 24) and 24 when none are
  // left. Promotions can push it below 0, hence the clamp.
  int p = 24 - (w[piece_knight] + w[piece_bishop] + b[piece_knight] + b[piece_bishop]) -
          2 * (w[piece_rook] + b[piece_rook]) - 4 * (w[piece_queen] + b[piece_queen]);
  if (p < 0) p = 0;
  // Maps the phase to an endgame weight of 0 to 256; p = 12 gives 128, an even blend.
  const int t = (256 * p + 8) / 24;

  int v[2];
  for (int c = 0; c < 2; ++c) {
    const int* own = piece_count[c];
    v[c] = (t * eg_score[c] + (256 - t) * mg_score[c]) / 256;
    // These terms are added after the blend, so they weigh the same in every phase. The tests are
    // exact: a third bishop loses the pair bonus.
    if (own[piece_bishop] == 2) v[c] += 50;
    if (own[piece_knight] == 2) v[c] -= 8;
    if (own[piece_rook] == 2) v[c] -= 16;
    if (own[piece_pawn] == 0) v[c] -= 32;
    if (own[piece_pawn] == 1) v[c] -= 16;

    king_attack_counter& k = king_attack_counters[c];
    // Keeps the index inside king_attack_percent.
    if (k.attackers > 7) k.attackers = 7;
    // A lone attacker scores nothing, as its percentage is 0. A knight and a queen have 5 units at
    // 50 percent, so 5 * 50 * 20 / 100 = 50.
    v[c] += k.attack_units * king_attack_percent[k.attackers] * 20 / 100;
  }

  // White's pawns go first, then black's. The loop adds to contact_score, so it has to finish
  // before the sums are read below.
  for (int c = colour_white;; c = colour_black) {
    const int* list = piece_list[c][piece_pawn];
    for (int i = 0; i < list_slots && list[i] != free_slot; ++i) eval_pawn_contacts(list[i]);
    if (c == colour_black) break;
  }
  v[colour_white] += contact_score[colour_white];
  v[colour_black] += contact_score[colour_black];

  const int i = material_stats_index();
  // A negative index or fewer than 10 recorded positions leaves the totals alone.
  if (i >= 0 && material_stats.positions[i] >= 10) {
    const int k = material_stats.positions[i] >= 50 ? 3 : 2;
    const int q = (int)material_stats.percentage[i];
    // Percentages above 50 favour white, those below favour black. With 50 positions and 60
    // percent, white gains 10 * 3 / 2 = 15.
    if (q >= 51) v[colour_white] += (q - 50) * k / 2;
    if (q <= 49) v[colour_black] += (50 - q) * k / 2;
  }

  *white_total = v[colour_white];
  *black_total = v[colour_black];
}

// Counts of one side, compared for equality only: three knights are not two.
struct side_material {
  int pawns, knights, bishops, rooks, queens;
  int units() const { return pawns + knights + bishops + rooks + queens; }
  int minors() const { return knights + bishops; }
  int is(int p, int n, int b, int r, int q) const {
    return pawns == p && knights == n && bishops == b && rooks == r && queens == q;
  }
};

static side_material material_of(int c) {
  const int* n = piece_count[c];
  return {n[piece_pawn], n[piece_knight], n[piece_bishop], n[piece_rook], n[piece_queen]};
}

// The single unit of a side with one unit is a knight or a bishop.
static int lone_minor(const side_material& s) { return s.is(0, 1, 0, 0, 0) || s.is(0, 0, 1, 0, 0); }
static int lone_minor_or_rook(const side_material& s) { return lone_minor(s) || s.is(0, 0, 0, 1, 0); }

// Special cases by the numbers of units; 0 when none applies.
static int scale_special(const side_material& w, const side_material& b) {
  // Units leave out the kings, so 0 is a bare king.
  const int wu = w.units(), bu = b.units();
  if (wu == 1 && bu == 1) {
    const int w_pawn = w.pawns == 1, b_pawn = b.pawns == 1;
    const int w_knight = w.knights == 1, b_knight = b.knights == 1;
    const int w_bishop = w.bishops == 1, b_bishop = b.bishops == 1;
    if ((w_pawn && (b_knight || b_bishop)) || (b_pawn && (w_knight || w_bishop)) || (w_knight && b_bishop) ||
        (w_bishop && b_knight))
      return 1;
    if ((w.rooks == 1 && lone_minor(b)) || (b.rooks == 1 && lone_minor(w))) return 3;
    // Zero here only means no special case: bishop against bishop goes on to the general rules in
    // scale_endgame.
    return 0;
  }
  if (wu == 2 && bu == 0) return w.knights == 2 ? 1 : 0;
  if (wu == 0 && bu == 2) return b.knights == 2 ? 1 : 0;
  if (wu == 2 && bu == 1) {
    // Two bishops are scaled down only against a lone bishop, not against a knight or a rook.
    if ((w.pawns == 2 && lone_minor(b)) || (w.knights == 2 && lone_minor_or_rook(b)) ||
        (w.bishops == 2 && b.bishops == 1) || (w.bishops == 1 && w.knights == 1 && lone_minor_or_rook(b)))
      return 1;
    if (w.rooks == 1 && w.minors() == 1 && b.rooks == 1) return 3;
    return 0;
  }
  if (wu == 1 && bu == 2) {
    if ((b.pawns == 2 && lone_minor(w)) || (b.knights == 2 && lone_minor_or_rook(w)) ||
        (b.bishops == 2 && w.bishops == 1) || (b.bishops == 1 && b.knights == 1 && lone_minor_or_rook(w)))
      return 1;
    if (b.rooks == 1 && b.minors() == 1 && w.rooks == 1) return 3;
    return 0;
  }
  if (wu == 2 && bu == 2) {
    const int w_minor_pawn = w.is(1, 1, 0, 0, 0) || w.is(1, 0, 1, 0, 0);
    const int b_minor_pawn = b.is(1, 1, 0, 0, 0) || b.is(1, 0, 1, 0, 0);
    if ((w_minor_pawn && b.knights == 2) || (b_minor_pawn && w.knights == 2)) return 1;
    return 0;
  }
  // Three units against two and two against three: only as listed, with
  // the pawns on white's side in both.
  if (wu == 3 && bu == 2) return (w.is(2, 1, 0, 0, 0) || w.is(2, 0, 1, 0, 0)) && b.knights == 2 ? 1 : 0;
  // Here white has the two knights and black the two pawns with one minor piece.
  if (wu == 2 && bu == 3) return w.knights == 2 && (b.is(2, 1, 0, 0, 0) || b.is(2, 0, 1, 0, 0)) ? 1 : 0;
  return 0;
}

int scale_endgame() {
  const side_material w = material_of(colour_white), b = material_of(colour_black);
  const int special = scale_special(w, b);
  if (special) return special;

  if (w.queens || b.queens) return 0;
  if (!w.rooks && !b.rooks && !w.knights && !b.knights && w.bishops == 1 && b.bishops == 1) {
    // Relies on the shades recorded for this position; right after a reset both are 0 and would
    // pass for equal. Opposite shades are scaled whatever the pawn counts, equal ones only when
    // these differ by at most one.
    if (bishop_shade[colour_white] != bishop_shade[colour_black]) return 4;
    const int diff = w.pawns - b.pawns;
    return diff >= -1 && diff <= 1 ? 5 : 0;
  }
  if (w.rooks == 1 && b.rooks == 1) {
    // The side without pawns must have exactly one minor piece beside its rook: rook and pawn
    // against rook and knight is category 2, and a second pawn makes it 3.
    if (w.pawns == 1 && b.pawns == 0) return b.minors() == 1 && w.minors() <= 1 ? 2 : 0;
    if (w.pawns == 0 && b.pawns == 1) return w.minors() == 1 && b.minors() <= 1 ? 2 : 0;
    if (w.pawns == 2 && b.pawns == 0) return b.minors() == 1 && w.minors() == 0 ? 3 : 0;
    if (w.pawns == 0 && b.pawns == 2) return w.minors() == 1 && b.minors() == 0 ? 3 : 0;
  }
  return 0;
}

int finish_hce(int white_total, int black_total) {
  const int d = side_to_move == colour_white ? white_total - black_total : black_total - white_total;
  // A total of exactly 2930 gets the smaller tempo bonus but no endgame scaling.
  int s = total_material < 2931 ? d + 10 : d + 20;
  if (total_material <= 2929) {
    const int pawns = piece_count[colour_white][piece_pawn] + piece_count[colour_black][piece_pawn];
    switch (scale_endgame()) {
      case 1: s = s / 8; break;
      case 2: s = s / 4; break;
      case 3: s = s / 2; break;
      // Categories 4 and 5 scale d, so the tempo bonus drops out and a pawnless bishop ending
      // scores 0. With 4 pawns and d = 80 they give 20 and 40.
      case 4: s = pawns * d / 16; break;
      case 5: s = pawns * d / 8; break;
      default: break;
    }
  }
  // The clock can pass 100 inside the search; past it the score is 0, never
  // of the other sign.
  const int clock = fifty_counter < 0 ? 0 : fifty_counter > 100 ? 100 : fifty_counter;
  // Multiplying before dividing keeps small scores from vanishing early: s = 80 at clock 50 gives
  // 40.
  const int damped = (100 - clock) * s / 100;
  return damped > max_static_score ? max_static_score : damped < -max_static_score ? -max_static_score : damped;
}

int evaluate_hce() {
  reset_hce_sums();
  eval_pawn_stage();
  evaluate_pieces();
  int white_total, black_total;
  assemble_hce(&white_total, &black_total);
  return finish_hce(white_total, black_total);
}
