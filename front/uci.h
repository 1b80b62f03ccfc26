// UCI dialect state read by the search.
#pragma once

// Limits of a "go ponder", taken up on "ponderhit".
extern int saved_time_budget_ms;
extern int saved_max_depth;
