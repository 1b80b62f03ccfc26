#include "eval/material.h"

// The material-statistics tables and the hand-crafted evaluation that reads
// them are not built yet; there is nothing to copy.
void load_material_stats() {}
