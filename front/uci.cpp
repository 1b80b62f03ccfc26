#include "front/uci.h"

int saved_time_budget_ms = 0;
int saved_max_depth = 128;
