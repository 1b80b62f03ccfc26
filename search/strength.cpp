#include "search/strength.h"

int strength_depth_limit = 0;
int weakness = 0;

// The strength options are not built yet: weakness stays 0 and the driver
// never calls this.
void choose_weakened_move() {}
