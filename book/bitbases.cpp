#include "book/bitbases.h"

#include "runtime/output.h"

int bitbases_loaded = 0;
int bitbase_max_men = 5;

// No library can be loaded yet (bitbases_loaded stays 0), so no position
// is ever known.
int probe_bitbases(int* score) {
  (void)score;
  return 0;
}

// Binding the outside bitbase library is not built yet: nothing is
// detected or loaded, and loading says so in the dialect's form.
int detect_bitbase_men() { return bitbase_max_men; }

int load_bitbases(long long cache_bytes) {
  (void)cache_bytes;
  bitbases_loaded = 0;
  print_message("Bitbases not loaded!\n");
  return 0;
}

void unload_bitbases() { bitbases_loaded = 0; }
