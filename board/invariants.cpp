#include "board/invariants.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "board/board.h"
#include "board/board_accumulator.h"
#include "board/keys.h"
#include "board/psqt.h"
#include "board/rays.h"
#include "nn/accumulator.h"

namespace {

// Lists, counts and king squares agree with the square arrays, and every
// list is compact.
const char* list_fault() {
  int seen[64] = {};
  for (int c = 0; c < 2; ++c) {
    for (int t = 0; t < 6; ++t) {
      const int* list = piece_list[c][t];
      int used = 0;
      while (used < list_slots && list[used] != free_slot) {
        const int s = list[used];
        if (s < 0 || s > 63 || square_colour[s] != c || square_piece[s] != t) return "a list entry";
        ++seen[s];
        ++used;
      }
      for (int i = used; i < list_slots; ++i)
        if (list[i] != free_slot) return "a gap in a list";
      if (t < 5 && used != piece_count[c][t]) return "a piece count";
      if (t == 5 && (used != 1 || list[0] != king_square[c])) return "a king square";
    }
  }
  for (int s = 0; s < 64; ++s)
    if ((square_piece[s] < 6) != (seen[s] == 1)) return "a square without its list entry";
  for (int s = 0; s < 64; ++s)
    if ((square_piece[s] < 6) != ((occupied_squares >> s) & 1)) return "the occupied squares";
  return nullptr;
}

const char* sum_fault() {
  int mg[2] = {}, eg[2] = {}, phase = 0;
  for (int s = 0; s < 64; ++s) {
    const int t = square_piece[s];
    if (t > 5) continue;
    const int c = square_colour[s];
    mg[c] += pesto_mg_table[c * 6 + t][s];
    eg[c] += pesto_eg_table[c * 6 + t][s];
    phase += phase_weight[t];
  }
  if (mg[0] != pesto_mg_sum[0] || mg[1] != pesto_mg_sum[1] || eg[0] != pesto_eg_sum[0] || eg[1] != pesto_eg_sum[1])
    return "the piece-square sums";
  if (phase != phase_counter) return "the phase";
  return nullptr;
}

}  // namespace

// Entries are brought up to date only when their position is evaluated:
// the current entry is compared only when it claims to be up to date, and
// the check leaves it (sums and state) as it found it, so that a checked
// build updates the stack as the normal build does.
const char* accumulator_invariant_fault() {
  nn_accumulator* const entry = current_accumulator;
  if (entry == nullptr || !accumulator_is_computed(entry)) return nullptr;
  static nn_accumulator saved;
  const int index = accumulator_entry_index(entry);
  const accumulator_entry_state saved_state = accumulator_state[index];
  saved = *entry;
  refresh_accumulator();
  const bool same = std::memcmp(&saved, entry, sizeof saved) == 0;
  *entry = saved;
  accumulator_state[index] = saved_state;
  return same ? nullptr : "the accumulator";
}

const char* position_invariant_fault(bool check_sums) {
  // The lists first: the key is computed from the square arrays.
  if (const char* f = list_fault()) return f;
  if (hash_key != compute_position_key()) return "the hash key";
  if (check_sums)
    if (const char* f = sum_fault()) return f;
  return accumulator_invariant_fault();
}

void check_position_invariants(const char* where, bool check_sums) {
  const char* fault = position_invariant_fault(check_sums);
  if (fault == nullptr) return;
  std::fprintf(stderr, "invariant broken after %s at game ply %d: %s\n", where, game_ply, fault);
  std::abort();
}
