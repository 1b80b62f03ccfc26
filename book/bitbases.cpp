#include "book/bitbases.h"

int bitbases_loaded = 0;
int bitbase_max_men = 5;

// No library can be loaded yet (bitbases_loaded stays 0), so no position
// is ever known.
int probe_bitbases(int* score) {
  (void)score;
  return 0;
}
