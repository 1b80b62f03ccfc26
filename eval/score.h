// Score units shared by the evaluation and the search: internal units, with
// mate in the current line at 10000 - ply and the marker values of table
// probes and of the bitbase library.
#pragma once

constexpr int mate_score = 10000;
constexpr int no_score = 10001;
constexpr int mate_threshold = 9901;
// The largest static evaluation: scores beyond it are shown and handled as
// mate scores, which a static score must never be taken for (a board of
// promoted queens can add up to more).
constexpr int max_static_score = 8999;
