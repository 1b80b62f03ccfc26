// Bridge to the outside endgame-bitbase library.
#pragma once

extern int bitbases_loaded;
extern int bitbase_max_men;

// 1 when the library knows the current position (its value in *score).
int probe_bitbases(int* score);

// The number of men the bitbase files in bitbase_dir cover.
int detect_bitbase_men();
// Loads the library with a cache of cache_bytes; 1 on success.
int load_bitbases(long long cache_bytes);
void unload_bitbases();
