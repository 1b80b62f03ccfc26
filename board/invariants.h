// Consistency of the position's derived state: the piece lists, counts and
// king squares agree with the square arrays, the hash key with a key
// computed from scratch, the piece-square sums and phase (kept while the
// network is off) with their sums over the board, and the current
// accumulator with a rebuild. Tests call it; a build with
// VELMORA_CHECK_INVARIANTS runs it after every make and take-back and stops
// the program at the first fault.
#pragma once

// nullptr when everything agrees, else what does not. check_sums: also the
// piece-square sums and the phase.
const char* position_invariant_fault(bool check_sums);

// The accumulator part alone: nullptr when the current entry equals a
// rebuild from the board, or does not claim to be up to date (entries are
// computed only when their position is evaluated).
const char* accumulator_invariant_fault();

// What the checked build runs after a make or take-back (where: "make",
// "take-back", ...): prints the fault to standard error and aborts.
void check_position_invariants(const char* where, bool check_sums);
