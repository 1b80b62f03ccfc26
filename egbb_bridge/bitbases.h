// Bridge to the outside endgame-bitbase library, bound at run time by its
// two entry points: "egbbso64.so" in the bitbase directory ("egbbdll64.dll"
// on Windows; in the Android builds "egbbso64.so" in the working directory).
#pragma once

constexpr int bitbase_unknown = 99999;

extern int bitbases_loaded;
extern int bitbase_max_men;

// 1 when the library knows the current position (its value in *score,
// unchanged); 0 when it answered unknown or the position has more than 11 men.
int probe_bitbases(int* score);

// The most men named by a bitbase file in bitbase_dir (0 when the directory
// cannot be listed, silently); prints "MAX MEN DETECTED = n".
int detect_bitbase_men();
// 1 when bitbase_dir names a directory that can be listed.
int bitbase_dir_present();
// Loads the library from bitbase_dir with a cache of cache_bytes and
// prints "Bitbases loaded!" or "Bitbases not loaded!"; 1 on success.
int load_bitbases(long long cache_bytes);
// Releases a loaded library ("Can't unload bitbases" when that fails) and
// clears the library state.
void unload_bitbases();
