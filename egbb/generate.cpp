// The table is built ply by ply. Positions where the side to move is mated
// have distance 0. A position is won in n plies when a move leads to a
// position lost in n - 1, lost in n when every move leads to a position won
// in at most n - 1 (and one in exactly n - 1). Moves inside the ending are
// followed backwards from each newly decided position (un-moves), with a
// counter of the undecided moves of each position for the losses; captures
// and promotions lead into finished tables and wake their position at the
// ply their result becomes due. What is undecided at the end is a draw.
//
// A pawn's two-square step next to an enemy pawn gives the opponent an
// en-passant capture that the table of the position after the step does
// not know. Such a move's result combines the table entry with the
// captures, so its position is looked at afresh whenever either becomes
// known.
#include "egbb/generate.h"

#include <cstdio>

#include "egbb/values.h"

namespace {

constexpr int max_distance = 250;

int lookup_exit(const eg_table_set& set, const eg_position& child) { return eg_lookup_in_set(set, child); }

// The result of the en-passant captures in a position after a two-square
// step, for the side to move there (eg_draw when there is none), or -2
// when a needed table is missing. has_capture tells whether there was one.
int ep_result(const eg_table_set& set, const eg_position& child, int ep_square, bool* has_capture) {
  eg_move captures[4];
  const int n = eg_ep_captures(child, ep_square, captures);
  *has_capture = n > 0;
  uint8_t best = 0;
  bool first = true;
  for (int i = 0; i < n; ++i) {
    const int b = lookup_exit(set, captures[i].child);
    if (b < 0 || b == eg_invalid) return -2;
    const uint8_t pb = eg_parent_byte((uint8_t)b);
    best = first ? pb : eg_better(best, pb);
    first = false;
  }
  return best;
}

// A byte as known before ply n is done: a result further than n - 1 plies
// counts as not known yet (eg_draw).
inline uint8_t known_before(uint8_t b, int n) {
  return (b != eg_invalid && b != eg_draw && eg_distance(b) < n) ? b : eg_draw;
}

struct generation {
  const eg_ending* e;
  const eg_table_set* set;
  uint8_t* bytes;
  int8_t* counters;
  std::vector<std::vector<uint32_t>> decided;  // by distance
  std::vector<std::vector<uint32_t>> wake;     // by ply
  bool missing = false;
  bool out_of_order = false;  // a result found later than its ply (a fault of the generator)

  void schedule(uint32_t index, uint8_t parent_byte) {
    if (parent_byte == eg_draw) return;
    const int d = eg_distance(parent_byte);
    if (d <= max_distance) wake[d].push_back(index);
  }

  // The result of a move's child as known before ply n, seen by the side to
  // move in the child.
  uint8_t child_known(const eg_move& m, int n) {
    if (m.capture || m.promotion) {
      const int b = lookup_exit(*set, m.child);
      if (b < 0) {
        missing = true;
        return eg_draw;
      }
      return known_before((uint8_t)b, n);
    }
    const uint8_t c = known_before(bytes[eg_index(*e, m.child)], n);
    if (!m.double_push) return c;
    bool has_capture = false;
    const int r = ep_result(*set, m.child, m.ep_square, &has_capture);
    if (r < 0) {
      missing = true;
      return eg_draw;
    }
    if (!has_capture) return c;
    const uint8_t ep = known_before((uint8_t)r, n);
    eg_move others[eg_max_moves];
    if (eg_legal_moves(m.child, others) == 0) return ep;
    // The best of the table entry and the captures, where it is known.
    if (eg_is_win(c) || eg_is_win(ep)) {
      if (eg_is_win(c) && eg_is_win(ep)) return eg_better(c, ep);
      return eg_is_win(c) ? c : ep;
    }
    if (eg_is_loss(c) && eg_is_loss(ep)) return eg_better(c, ep);
    return eg_draw;
  }

  // Decides a position at ply n when its moves allow; returns 1 when decided.
  int look_at(uint32_t index, int n) {
    if (bytes[index] != eg_draw) return 0;
    eg_position p;
    eg_decode(*e, index, &p);
    eg_move moves[eg_max_moves];
    const int count = eg_legal_moves(p, moves);
    int best_win = -1, longest = -1;
    bool all_won = count > 0;
    for (int i = 0; i < count; ++i) {
      const uint8_t c = child_known(moves[i], n);
      if (eg_is_loss(c)) {
        if (best_win < 0 || eg_distance(c) + 1 < best_win) best_win = eg_distance(c) + 1;
        all_won = false;
      } else if (eg_is_win(c)) {
        if (eg_distance(c) + 1 > longest) longest = eg_distance(c) + 1;
      } else {
        all_won = false;
      }
    }
    const int d = best_win >= 0 ? best_win : all_won ? longest : -1;
    if (d < 0) return 0;
    if (d != n) out_of_order = true;
    bytes[index] = (uint8_t)(d + 1);
    decided[d].push_back(index);
    return 1;
  }

  void first_look(uint32_t index) {
    eg_position p;
    if (!eg_decode(*e, index, &p)) {
      bytes[index] = eg_invalid;
      return;
    }
    eg_move moves[eg_max_moves];
    const int count = eg_legal_moves(p, moves);
    if (count == 0) {
      if (eg_in_check(p, p.side)) {
        bytes[index] = 1;  // mated
        decided[0].push_back(index);
      }
      return;  // stalemate: a draw, no move leads here
    }
    uint64_t children[eg_max_moves];
    int distinct = 0;
    for (int i = 0; i < count; ++i) {
      const eg_move& m = moves[i];
      if (m.capture || m.promotion) {
        const int b = lookup_exit(*set, m.child);
        if (b < 0) {
          missing = true;
          return;
        }
        schedule(index, eg_parent_byte((uint8_t)b));
        continue;
      }
      if (m.double_push) {
        bool has_capture = false;
        const int r = ep_result(*set, m.child, m.ep_square, &has_capture);
        if (r < 0) {
          missing = true;
          return;
        }
        if (has_capture) {
          schedule(index, eg_parent_byte((uint8_t)r));
          continue;
        }
      }
      const uint64_t c = eg_index(*e, m.child);
      bool seen = false;
      for (int j = 0; j < distinct; ++j) seen |= children[j] == c;
      if (!seen) children[distinct++] = c;
    }
    counters[index] = (int8_t)distinct;
  }

  // Follows the moves into a position decided at distance n - 1 backwards.
  void wake_parents(uint32_t index, int n) {
    eg_position c;
    eg_decode(*e, index, &c);
    const uint8_t cb = bytes[index];
    eg_position parents[eg_max_moves * 2];
    uint8_t ep_squares[eg_max_moves * 2];
    const int count = eg_unmoves(c, parents, ep_squares);
    eg_move captures[4];
    for (int i = 0; i < count; ++i) {
      const uint32_t pi = (uint32_t)eg_index(*e, parents[i]);
      if (bytes[pi] != eg_draw) continue;
      if (ep_squares[i] && eg_ep_captures(c, ep_squares[i], captures) > 0) {
        look_at(pi, n);
      } else if (eg_is_loss(cb)) {
        bytes[pi] = (uint8_t)(n + 1);
        decided[n].push_back(pi);
      } else if (--counters[pi] <= 0) {
        look_at(pi, n);
      }
    }
  }
};

}  // namespace

int eg_lookup_in_set(const eg_table_set& set, const eg_position& p) {
  if (p.men == 2) return eg_draw;
  const eg_position q = eg_needs_colour_swap(p) ? eg_swap_colours(p) : p;
  const uint64_t material = eg_material_of(q.code, q.men);
  for (const eg_table_in_memory* t : set.tables)
    if (t->ending.material == material) return t->bytes[eg_index(t->ending, q)];
  return -1;
}

int eg_generate(const eg_ending& e, const eg_table_set& set, eg_table_in_memory* out) {
  out->ending = e;
  out->bytes.assign(e.positions, eg_draw);
  std::vector<int8_t> counters(e.positions, 0);
  generation g;
  g.e = &e;
  g.set = &set;
  g.bytes = out->bytes.data();
  g.counters = counters.data();
  g.decided.resize(max_distance + 2);
  g.wake.resize(max_distance + 2);
  for (uint64_t i = 0; i < e.positions; ++i) g.first_look((uint32_t)i);
  if (g.missing) return -1;
  int longest = 0;
  for (int n = 1; n <= max_distance; ++n) {
    // decided[n - 1] may not grow while it is walked: everything decided
    // here has distance n.
    for (size_t k = 0; k < g.decided[n - 1].size(); ++k) g.wake_parents(g.decided[n - 1][k], n);
    for (uint32_t index : g.wake[n]) g.look_at(index, n);
    std::vector<uint32_t>().swap(g.wake[n]);
    if (!g.decided[n].empty()) longest = n;
    std::vector<uint32_t>().swap(g.decided[n - 1]);
  }
  if (g.missing || g.out_of_order) return -1;
  return longest;
}

int eg_exit_endings(const eg_ending& e, eg_ending* out, int capacity) {
  int n = 0;
  auto add = [&](const uint8_t* codes, int count) {
    if (count < 3) return;
    char name[eg_most_men + 2];
    eg_position p;
    eg_clear(&p);
    for (int i = 0; i < count; ++i) eg_put(&p, codes[i], i);
    eg_name_of(p, name);
    eg_ending x;
    if (!eg_ending_from_name(name, &x)) return;
    for (int i = 0; i < n; ++i)
      if (out[i].material == x.material) return;
    if (x.material != e.material && n < capacity) out[n++] = x;
  };
  const int men = e.men;
  // Captures: one man other than a king goes; promotions: a pawn becomes a
  // piece, with or without a capture.
  for (int taken = -1; taken < men; ++taken) {
    if (taken >= 0 && taken < 2) continue;
    uint8_t rest[eg_most_men];
    int count = 0;
    for (int i = 0; i < men; ++i)
      if (i != taken) rest[count++] = e.slot_code[i];
    add(rest, count);
    for (int i = 0; i < count; ++i) {
      if (eg_kind_of(rest[i]) != eg_pawn) continue;
      for (int kind = eg_queen; kind <= eg_knight; ++kind) {
        uint8_t promoted[eg_most_men];
        for (int j = 0; j < count; ++j) promoted[j] = rest[j];
        promoted[i] = (uint8_t)eg_code(eg_colour_of(rest[i]), kind);
        add(promoted, count);
      }
    }
  }
  return n;
}
