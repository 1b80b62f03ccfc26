// Bridge to the outside endgame-bitbase library.
#pragma once

extern int bitbases_loaded;
extern int bitbase_max_men;

// 1 when the library knows the current position (its value in *score).
int probe_bitbases(int* score);
