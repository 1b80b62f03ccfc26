// Strength limits: the six strength settings become a cap on the iteration
// depth and a weakness, which makes the single-line driver replace its best
// move by a randomised choice among the best searched root moves.
#include "search/strength.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "board/movegen.h"
#include "board/movetext.h"
#include "board/see.h"
#include "eval/score.h"
#include "runtime/output.h"
#include "runtime/settings.h"
#include "search/ordering.h"

int strength_depth_limit = 0;
int weakness = 0;
uint8_t random_move_mode = 0;
int level_elo = 0;
char last_strength_message[256];

const char* const random_easy_level_names[random_easy_level_count] = {
    "Random_Move",
    "Newcomer_750_999",
    "Beginner_1000_1199",
    "Weak_Player_Club_1200_1399",
    "Average_Player_Club_1400_1699",
    "Strong_Player_Club_1700_1999",
    "Expert_2000_2199",
    "Candidate_Master_2200_2299",
    "FIDE_Master_2300_2399",
    "International_Master_2400_2499",
    "Grand_Master_2500_2699",
    "Super_Grand_Master_2700_2799",
    "Board_Legend_2882",
};

namespace {

// A point of a curve (an Elo, or a skill level for the depth rule, and its
// value), or a range of Elo from x to y.
struct curve_point {
  int x, y;
};

// Elo and skill level, both rising: from skill 10 on 12 Elo a level, so
// that skill and Elo convert both ways without loss. The levels whose Elo
// lies above full strength play without a limit.
constexpr curve_point elo_skill_table[] = {
    {200, 1},
    {1262, 10},
    {2330, 99},
    {3200, 100},
};
constexpr int elo_skill_points = sizeof elo_skill_table / sizeof elo_skill_table[0];

// Skill level and depth limit, rising with the skill. From skill 78 (Elo
// 2078) on the limit hardly ever binds at 10+0.1.
constexpr curve_point skill_depth_table[] = {
    {1, 1}, {2, 2}, {4, 3}, {10, 4}, {32, 5}, {46, 6}, {53, 7}, {60, 8}, {70, 10}, {71, 14}, {78, 30}, {99, 30},
};
constexpr int skill_depth_points = sizeof skill_depth_table / sizeof skill_depth_table[0];

// Elo and weakness, measured in games at 10+0.1 against Stockfish at the
// same "UCI_Elo", together with the depth limit of the Elo's skill. Within
// one depth limit the weakness falls as the Elo rises. Where the limit
// grows (Elo 554, 1262, 1526, 1694 and 1994: skill 4, 10, 32, 46 and 71)
// the extra depth is worth more than the weakness left, so the weakness
// starts again from a higher value. The root scores of all moves but the
// best are bounds, mostly at or just below the best score, so that even a
// small weakness often picks a move that only looks level. From Elo 1994
// on the depth limit hardly binds and the weakness alone carries the
// labels: from 75 down to 10 it plays about 2,070 to 2,180 in no clear
// order, from 10 to full strength is a step of about 200 Elo, and above 75
// the strength falls steeply (a weakness of 100 at depth 23 plays below
// 1,900, 117 to 123 at depth 14 to 16 about 2,000).
constexpr curve_point elo_weakness_table[] = {
    {200, 150},  {553, 150}, {1261, 64}, {1262, 128}, {1280, 128}, {1525, 57}, {1526, 115}, {1693, 77},
    {1694, 112}, {1862, 96}, {1993, 80}, {1994, 128}, {2050, 74},  {2100, 52}, {2150, 10},  {full_strength_elo, 2},
};
constexpr int elo_weakness_points = sizeof elo_weakness_table / sizeof elo_weakness_table[0];
// The weakness of skill levels 0 and 1 and of Elo 200 and below.
constexpr int weakest = elo_weakness_table[0].y;

// Elo ranges of the presets 2 to 13 (index 1, "Random_Move", has none).
constexpr curve_point level_elo_range[random_easy_level_count + 1] = {
    {0, 0},       {0, 0},       {750, 999},   {1000, 1199}, {1200, 1399}, {1400, 1699}, {1700, 1999},
    {2000, 2199}, {2200, 2299}, {2300, 2399}, {2400, 2499}, {2500, 2699}, {2700, 2799}, {2882, 2882},
};

inline int interpolate(int x, int x0, int y0, int x1, int y1) { return y0 + (x - x0) * (y1 - y0) / (x1 - x0); }

// The value at e on the segment that ends at the first point whose x is
// at least e.
int value_on_curve(const curve_point* points, int count, int e) {
  int i = 1;
  while (i < count - 1 && points[i].x < e) ++i;
  return interpolate(e, points[i - 1].x, points[i - 1].y, points[i].x, points[i].y);
}

int depth_for_skill(int s) {
  if (s <= skill_depth_table[0].x) return skill_depth_table[0].y;
  if (s >= skill_depth_table[skill_depth_points - 1].x) return skill_depth_table[skill_depth_points - 1].y;
  return value_on_curve(skill_depth_table, skill_depth_points, s);
}

// The FIDE to CCRL conversion of "UCI_Elo"; prints the pair.
int fide_to_ccrl(int fide) {
  int c = (int)((fide - 440) * 1.1111111111111112 + 0.5);
  if (c < 150) c = 150;
  const int ccrl = c + 50;
  print_and_log(output_protocol, "info string Elo: %d FIDE = %d CCRL\n", fide, ccrl);
  return ccrl;
}

// The limits for an Elo; false when the Elo asks for none.
bool limits_for_elo(int e, int* depth, int* weak, int* skill_shown) {
  if (e <= 200) {
    *depth = 1;
    *weak = weakest;
    *skill_shown = 1;
    return true;
  }
  if (e > full_strength_elo) return false;
  const int s = elo_to_skill(e);
  *depth = depth_for_skill(s);
  *weak = weakness_for_elo(e);
  *skill_shown = s;
  return true;
}

}  // namespace

int skill_to_elo(int skill) {
  if (skill <= 1) return 200;
  if (skill >= 100) return 3200;
  // The segment ends at the first point whose skill is at least the level;
  // points where the skill does not rise are passed over that way.
  int i = 1;
  while (elo_skill_table[i].y < skill) ++i;
  const curve_point& p0 = elo_skill_table[i - 1];
  const curve_point& p1 = elo_skill_table[i];
  return interpolate(skill, p0.y, p0.x, p1.y, p1.x);
}

int elo_to_skill(int elo) { return value_on_curve(elo_skill_table, elo_skill_points, elo); }

int weakness_for_elo(int elo) {
  if (elo <= elo_weakness_table[0].x) return elo_weakness_table[0].y;
  if (elo >= elo_weakness_table[elo_weakness_points - 1].x) return elo_weakness_table[elo_weakness_points - 1].y;
  return value_on_curve(elo_weakness_table, elo_weakness_points, elo);
}

int see_threshold_for_elo(int elo) {
  if (elo <= 800) return -800;
  if (elo <= 1700) return (600 * elo - 480000) / 900 - 800;
  if (elo <= 2499) return (200 * elo - 340000) / 800 - 200;
  return 0;
}

void update_strength_limits() {
  int depth = 0, weak = 0, skill_shown = 0;
  bool limited;
  const int level = random_easy_level >= 1 && random_easy_level <= random_easy_level_count ? random_easy_level : 2;
  if (strength_mode_random) {
    if (level == 1) {
      random_move_mode = 1;
      depth = 1;
      weak = 115;
      limited = true;
    } else {
      random_move_mode = 0;
      const curve_point range = level_elo_range[level];
      if (level_elo == 0) level_elo = range.x == range.y ? range.x : range.x + std::rand() % (range.y - range.x + 1);
      limited = limits_for_elo(level_elo, &depth, &weak, &skill_shown);
    }
  } else {
    random_move_mode = 0;
    if (skill_level <= 99) {
      const int s = skill_level;
      skill_shown = s;
      limited = true;
      if (s <= 1) {
        depth = 1;
        weak = weakest;
      } else if (skill_to_elo(s) > full_strength_elo) {
        limited = false;
      } else {
        depth = depth_for_skill(s);
        weak = weakness_for_elo(skill_to_elo(s));
      }
    } else if (!uci_limit_strength) {
      limited = false;
    } else {
      const int e = elo_type_fide ? fide_to_ccrl(uci_elo) : uci_elo;
      limited = limits_for_elo(e, &depth, &weak, &skill_shown);
    }
  }

  if (!limited) {
    strength_depth_limit = 0;
    weakness = 0;
    return;
  }
  strength_depth_limit = depth;
  weakness = weak < 150 ? weak : 150;
  char message[256];
  if (strength_mode_random && level == 1)
    std::snprintf(message, sizeof message, "info string Skill: Random Easy Level Random_Move (depth %d, weakness %d)\n",
                  depth, weakness);
  else if (strength_mode_random)
    std::snprintf(message, sizeof message,
                  "info string Skill: Random Easy Level %s (elo %d, skill %d, depth %d, weakness %d)\n",
                  random_easy_level_names[level - 1], level_elo, skill_shown, depth, weakness);
  else
    std::snprintf(message, sizeof message, "info string Skill: nivel %d (depth %d, weakness %d)\n", skill_shown, depth,
                  weakness);
  if (std::strcmp(message, last_strength_message) != 0) {
    print_and_log(output_protocol, "%s", message);
    std::fflush(stdout);
    std::memcpy(last_strength_message, message, sizeof message);
  }
}

void choose_weakened_move(const packed_move* result_moves, const int* result_scores, int count) {
  packed_move moves[256];
  int scores[256];
  // An entry the last root pass did not reach holds the move of an earlier
  // pass of this search or none; a move is taken once, so that only
  // searched root moves of this position can be chosen.
  const int limit = count < 256 ? count : 256;
  int n = 0;
  for (int i = 0; i < limit; ++i) {
    const packed_move m = result_moves[i];
    if (m == no_move) continue;
    bool seen = false;
    for (int k = 0; k < n && !seen; ++k) seen = moves[k] == m;
    if (seen) continue;
    moves[n] = m;
    scores[n++] = result_scores[i];
  }
  if (n == 0) return;

  if (random_move_mode) {
    // The random pick is played without a message.
    pv_table[0][0] = moves[std::rand() % n];
    pv_table[0][1] = no_move;
    return;
  }
  // Highest score first; equal scores keep their order.
  for (int i = 1; i < n; ++i) {
    const packed_move m = moves[i];
    const int s = scores[i];
    int k = i;
    for (; k > 0 && scores[k - 1] < s; --k) {
      moves[k] = moves[k - 1];
      scores[k] = scores[k - 1];
    }
    moves[k] = m;
    scores[k] = s;
  }

  // Captures that lose more by exchange than the Elo allows are dropped.
  int elo;
  if (strength_mode_random) elo = random_easy_level == 1 ? 0 : level_elo;
  else if (uci_limit_strength) elo = uci_elo;
  else elo = skill_to_elo(skill_level);
  const int threshold = see_threshold_for_elo(elo);
  int kept = 0;
  for (int i = 0; i < n; ++i) {
    const packed_move m = moves[i];
    if ((move_flags(m) & move_capture) && static_exchange_eval(side_to_move, move_to(m), move_from(m), 0) < threshold)
      continue;
    moves[kept] = m;
    scores[kept++] = scores[i];
  }
  const int j = kept;
  // With none kept the best-scored candidate, untouched at the front, is
  // the only contender.
  const int g = j > 0 ? j : 1;
  const int cnt = g < 4 ? g : 4;
  const int top = scores[0];
  const int w = weakness, depth_limit = strength_depth_limit;
  const int o = w > 80 ? w : 80;
  int m, spread_cap;
  if (depth_limit == 3) {
    m = cnt;
    spread_cap = 2 * o - 60;
  } else if (depth_limit > 3 || w <= 80) {
    m = cnt;
    spread_cap = 100;
  } else {
    m = cnt + (w - 80) / 10;
    if (m > g) m = g;
    spread_cap = 2 * w - 60;
  }
  int spread = top - scores[m - 1];
  if (spread > spread_cap) spread = spread_cap;

  int best_value = -no_score, best_index = 0;
  // The score gap is shrunk by at most its whole width (w up to 128): a
  // larger weakness adds only noise, so a lower-scored contender never
  // gets the higher value by its lower score alone.
  const int shrink = w < 128 ? w : 128;
  for (int k = 0; k < m; ++k) {
    const int value = scores[k] + ((top - scores[k]) * shrink + (std::rand() % w) * spread) / 128;
    if (value > best_value) {
      best_value = value;
      best_index = k;
    }
  }
  // With depth 3 the fifth move gets a damped chance as well.
  if (depth_limit == 3 && w > 80 && j >= 5) {
    const int f = (o - 80) * 128 / 70 < 128 ? (o - 80) * 128 / 70 : 128;
    const int value = scores[4] + (f * (((top - scores[4]) * shrink + (std::rand() % w) * spread) / 128)) / 128;
    if (value > best_value) best_index = 4;
  }
  const packed_move chosen = moves[best_index];

  if (chosen != pv_table[0][0]) {
    char text[move_text_size];
    print_and_log(output_protocol, "info string Skill: plays %s\n", format_move_text(chosen, text));
  }
  pv_table[0][0] = chosen;
  pv_table[0][1] = no_move;
}
