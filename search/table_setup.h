// The preparation of every table a search needs, in one order for the
// three start-ups, the tests, the benchmarks and the fuzz harness. The
// hash keys of the pieces come first, from the program's entry (and the
// tests' preparation); the pawn keys follow them in the same stream of
// numbers with every sizing of the hash tables.
#pragma once

// Where the network comes from: the compiled-in image, or the working
// directory's "velmora.nn" when it loads (the compiled-in image when not).
enum network_source : int { network_builtin = 0, network_file_or_builtin = 1 };

// The evaluation's tables (piece-square tables, material statistics,
// square distances), the network and the accumulator stack.
void prepare_evaluation_state(network_source source);
// The three hash tables at hash_size_mb (clamped): sized, allocated anew,
// the pawn keys drawn and every table cleared.
void prepare_hash_tables();
// Both, the evaluation first.
void prepare_engine_tables(network_source source);
