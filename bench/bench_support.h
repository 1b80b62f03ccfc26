// The engine state every benchmark starts from.
#pragma once

// Keys, piece-square tables, the compiled-in network, the accumulator stack
// and 16 MB hash tables, prepared once per benchmark program.
void prepare_engine();
