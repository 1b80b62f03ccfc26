// Score units shared by the evaluation and the search: internal units, with
// mate in the current line at mate_score - ply and the marker values of
// table probes and of the bitbase library.
#pragma once

constexpr int mate_score = 10000;
// The no-value marker: a table probe that found nothing, and one below
// (as -no_score) every score a search can return.
constexpr int no_score = 10001;
// Scores from mate_threshold up are mates (and from -mate_threshold down
// mated), within the deepest search.
constexpr int mate_threshold = 9901;
// The bitbase library answers a win in d plies as bitbase_win_score - d (a
// loss as the negation); the search takes the ply off, so at the root such
// a result is bitbase_win_score less the plies to mate from the root, just
// below the search's own mates. Shown to an interface, it is moved onto the
// mate scale (mate_score less the plies).
constexpr int bitbase_win_score = 9900;
// The largest static evaluation: scores beyond it are shown and handled as
// mate scores, which a static score must never be taken for (a board of
// promoted queens can add up to more).
constexpr int max_static_score = 8999;
// Scores beyond +-distance_score_threshold count their plies from the root
// (mates, and bitbase wins and losses less the ply): the interfaces show
// them as mates and the transposition table keeps them relative to the ply.
constexpr int distance_score_threshold = 9000;
constexpr bool counts_plies_from_root(int score) {
  return score > distance_score_threshold || score < -distance_score_threshold;
}
// Scores from -non_mate_low_bound to non_mate_high_bound are far enough
// from a mate for the pruning rules.
constexpr int non_mate_low_bound = 9807;
constexpr int non_mate_high_bound = 9679;

// The score of giving mate at ply (the side to move mates) and of being
// mated at ply.
inline int mate_in(int ply) { return mate_score - ply; }
inline int mated_in(int ply) { return ply - mate_score; }
inline bool non_mate(int x) { return x >= -non_mate_low_bound && x <= non_mate_high_bound; }
