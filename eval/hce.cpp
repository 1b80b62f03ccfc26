// Stand-in for the full hand-crafted evaluation, which is not built yet:
// until it is, the network-off path answers with the quick tapered
// piece-square score. This is the one place to replace.
#include "eval/hce.h"

#include "eval/pesto.h"

int evaluate_hce() { return pesto_tapered_score(); }
