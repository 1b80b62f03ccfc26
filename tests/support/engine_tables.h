// The engine state every test and benchmark program starts from (no test
// framework needed, so the benchmarks use it too).
#pragma once

// Keys, piece-square tables, the compiled-in network, the accumulator stack
// and 16 MB hash tables, prepared once per program.
void prepare_engine();
