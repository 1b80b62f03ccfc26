/*
 * Works out attacks, forward moves and backward moves on positions that hold the same men twice:
 * on a board by square and in a short packed list, which must agree after each change. Loops over
 * men use the list, while occupancy tests read the board. Forward moves of every kind end in one
 * routine that copies the parent into the caller's next output slot, alters the copy and counts it
 * when the mover's king is not attacked. Backward moves follow a similar pattern for the side that
 * has just moved.
 */
#include "egbb/rules.h"

#include <cstring>

namespace {

// Steps and rays are {file, rank} pairs so that each coordinate is tested against the edge; with
// plain square offsets a step right from h1 (7) would land on a2 (8).
const int king_steps[8][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}, {1, 1}, {1, -1}, {-1, 1}, {-1, -1}};
const int knight_steps[8][2] = {{1, 2}, {2, 1}, {2, -1}, {1, -2}, {-1, -2}, {-2, -1}, {-2, 1}, {-1, 2}};
const int rook_rays[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
const int bishop_rays[4][2] = {{1, 1}, {1, -1}, {-1, 1}, {-1, -1}};

inline bool on_board(int f, int r) { return f >= 0 && f < 8 && r >= 0 && r < 8; }

// Walks each ray to the first man on it: one of the two wanted codes is a hit, any other man
// blocks the ray. The starting square itself is not examined, so it may be empty or occupied.
bool ray_hits(const eg_position& p, int square, const int (*rays)[2], int ray_count, int code_a, int code_b) {
  const int f0 = square & 7, r0 = square >> 3;
  for (int d = 0; d < ray_count; ++d) {
    int f = f0 + rays[d][0], r = r0 + rays[d][1];
    while (on_board(f, r)) {
      const int c = p.board[r * 8 + f];
      if (c) {
        if (c == code_a || c == code_b) return true;
        break;
      }
      f += rays[d][0];
      r += rays[d][1];
    }
  }
  return false;
}

// Later men move down one place, so entries 0..men-1 stay packed and keep their order.
void remove_man(eg_position* p, int square) {
  for (int i = 0; i < p->men; ++i)
    if (p->square[i] == square) {
      for (int j = i + 1; j < p->men; ++j) {
        p->code[j - 1] = p->code[j];
        p->square[j - 1] = p->square[j];
      }
      --p->men;
      break;
    }
  p->board[square] = 0;
}

// A man standing on the target square must be removed beforehand: the board entry is overwritten
// here, but his list entry would remain.
void move_man(eg_position* p, int from, int to, int new_code) {
  for (int i = 0; i < p->men; ++i)
    if (p->square[i] == from) {
      p->square[i] = (uint8_t)to;
      p->code[i] = (uint8_t)new_code;
    }
  p->board[from] = 0;
  p->board[to] = (uint8_t)new_code;
}

// Adds the move from -> to (taking what stands on to) when it is legal.
int add_move(const eg_position& p, int from, int to, int new_code, int taken_square, eg_move* out, int n) {
  // The slot is filled before the move is known to be legal, so the array needs room for one
  // candidate beyond the moves already kept.
  eg_move& m = out[n];
  m.child = p;
  const int mover = p.side;
  m.capture = 0;
  // The taken man leaves first; otherwise two list entries would share a square and remove_man
  // could drop the mover instead. A quiet move passes -1 or an empty square.
  if (taken_square >= 0 && p.board[taken_square]) {
    remove_man(&m.child, taken_square);
    m.capture = 1;
  }
  move_man(&m.child, from, to, new_code);
  m.child.side = mover ^ 1;
  // Testing the finished child covers pins, king steps into attack and unanswered checks alike.
  // Returning n unchanged lets the next candidate overwrite this one.
  if (eg_in_check(m.child, mover)) return n;
  m.promotion = new_code != p.board[from];
  const int step = to - from;
  m.double_push = eg_kind_of(new_code) == eg_pawn && (step == 16 || step == -16);
  // From e2 (12) to e4 (28) the step is 16 and the middle is (12 + 28) / 2 = 20, e3. Zero can
  // stand for none because a1 is not a square such a step passes over.
  m.ep_square = m.double_push ? (uint8_t)((from + to) / 2) : 0;
  return n + 1;
}

int add_pawn_move(const eg_position& p, int from, int to, int taken, eg_move* out, int n) {
  const int colour = p.side;
  const int last_rank = colour == 0 ? 7 : 0;
  if ((to >> 3) != last_rank) return add_move(p, from, to, p.board[from], taken, out, n);
  // Reaching the last rank yields four separate moves; the loop bounds leave out king and pawn,
  // which are the two ends of eg_kind.
  for (int kind = eg_queen; kind <= eg_knight; ++kind) n = add_move(p, from, to, eg_code(colour, kind), taken, out, n);
  return n;
}

}  // namespace

void eg_clear(eg_position* p) { std::memset(p, 0, sizeof *p); }

void eg_put(eg_position* p, int code, int square) {
  p->code[p->men] = (uint8_t)code;
  p->square[p->men] = (uint8_t)square;
  ++p->men;
  p->board[square] = (uint8_t)code;
}

int eg_king_square(const eg_position& p, int colour) {
  const int king = eg_code(colour, eg_king);
  for (int i = 0; i < p.men; ++i)
    if (p.code[i] == king) return p.square[i];
  // A colour without a king gets -1, which eg_in_check reports as not in check.
  return -1;
}

// Searches outwards from the square for men that could reach it. Pins on the attacker are ignored,
// as a pinned man still denies a square to the enemy king.
bool eg_attacked(const eg_position& p, int square, int by_colour) {
  const int f0 = square & 7, r0 = square >> 3;
  const int king = eg_code(by_colour, eg_king), knight = eg_code(by_colour, eg_knight);
  const int pawn = eg_code(by_colour, eg_pawn);
  for (const auto& s : king_steps)
    if (on_board(f0 + s[0], r0 + s[1]) && p.board[(r0 + s[1]) * 8 + f0 + s[0]] == king) return true;
  for (const auto& s : knight_steps)
    if (on_board(f0 + s[0], r0 + s[1]) && p.board[(r0 + s[1]) * 8 + f0 + s[0]] == knight) return true;
  // A white pawn attacks upwards, so it stands one rank below the square.
  const int pr = by_colour == 0 ? r0 - 1 : r0 + 1;
  for (int df = -1; df <= 1; df += 2)
    if (on_board(f0 + df, pr) && p.board[pr * 8 + f0 + df] == pawn) return true;
  const int queen = eg_code(by_colour, eg_queen);
  return ray_hits(p, square, rook_rays, 4, eg_code(by_colour, eg_rook), queen) ||
         ray_hits(p, square, bishop_rays, 4, eg_code(by_colour, eg_bishop), queen);
}

bool eg_in_check(const eg_position& p, int colour) {
  const int k = eg_king_square(p, colour);
  return k >= 0 && eg_attacked(p, k, colour ^ 1);
}

int eg_legal_moves(const eg_position& p, eg_move* moves) {
  int n = 0;
  const int us = p.side;
  for (int i = 0; i < p.men; ++i) {
    const int code = p.code[i];
    if (eg_colour_of(code) != us) continue;
    const int from = p.square[i], f0 = from & 7, r0 = from >> 3;
    const int kind = eg_kind_of(code);
    // The enemy king is not a target, though a slider's ray still ends at him.
    auto target_ok = [&](int sq) {
      const int c = p.board[sq];
      return c == 0 || (eg_colour_of(c) != us && eg_kind_of(c) != eg_king);
    };
    if (kind == eg_pawn) {
      const int dir = us == 0 ? 1 : -1, start_rank = us == 0 ? 1 : 6;
      const int r1 = r0 + dir;
      if (r1 < 0 || r1 > 7) continue;
      if (!p.board[r1 * 8 + f0]) {
        n = add_pawn_move(p, from, r1 * 8 + f0, -1, moves, n);
        // Nested inside the test of the first square, so a two-square step needs both squares
        // empty.
        if (r0 == start_rank && !p.board[(r1 + dir) * 8 + f0])
          n = add_move(p, from, (r1 + dir) * 8 + f0, code, -1, moves, n);
      }
      for (int df = -1; df <= 1; df += 2) {
        if (!on_board(f0 + df, r1)) continue;
        const int to = r1 * 8 + f0 + df;
        // target_ok accepts empty squares too, so the occupancy test is what stops a pawn moving
        // diagonally without a capture.
        if (p.board[to] && target_ok(to)) n = add_pawn_move(p, from, to, to, moves, n);
      }
      continue;
    }
    if (kind == eg_king || kind == eg_knight) {
      const int(*steps)[2] = kind == eg_king ? king_steps : knight_steps;
      for (int s = 0; s < 8; ++s) {
        const int f = f0 + steps[s][0], r = r0 + steps[s][1];
        if (on_board(f, r) && target_ok(r * 8 + f)) n = add_move(p, from, r * 8 + f, code, r * 8 + f, moves, n);
      }
      continue;
    }
    for (int d = 0; d < 8; ++d) {
      // Directions 0..3 are rook rays and 4..7 bishop rays; a queen uses all eight.
      const int* ray = d < 4 ? rook_rays[d] : bishop_rays[d - 4];
      if ((d < 4 && kind == eg_bishop) || (d >= 4 && kind == eg_rook)) continue;
      int f = f0 + ray[0], r = r0 + ray[1];
      while (on_board(f, r)) {
        const int to = r * 8 + f;
        // The move is added before the ray is stopped, so a capture on the blocking square is
        // included.
        if (target_ok(to)) n = add_move(p, from, to, code, to, moves, n);
        if (p.board[to]) break;
        f += ray[0];
        r += ray[1];
      }
    }
  }
  return n;
}

int eg_ep_captures(const eg_position& p, int ep_square, eg_move* moves) {
  const int us = p.side;
  const int pawn = eg_code(us, eg_pawn);
  const int dir = us == 0 ? 1 : -1;
  // With white to move and e6 (44), the capturing pawns stand on index rank 5 - 1 = 4, and the
  // victim is on 4 * 8 + 4 = 36, e5.
  const int f0 = ep_square & 7, r_from = (ep_square >> 3) - dir;
  const int victim = r_from * 8 + f0;
  int n = 0;
  if (r_from < 0 || r_from > 7 || p.board[ep_square] || p.board[victim] != eg_code(us ^ 1, eg_pawn)) return 0;
  for (int df = -1; df <= 1; df += 2) {
    if (!on_board(f0 + df, r_from)) continue;
    const int from = r_from * 8 + f0 + df;
    // The victim is not on the target square, so it is passed separately. Both pawns have left
    // their rank when add_move tests for check, which reveals a rook or queen uncovered along it.
    if (p.board[from] == pawn) n = add_move(p, from, ep_square, pawn, victim, moves, n);
  }
  return n;
}

// p must itself be legal: whether the king of the side that just moved is attacked in p is not
// tested here.
int eg_unmoves(const eg_position& p, eg_position* parents, uint8_t* ep_square) {
  int n = 0;
  const int them = p.side ^ 1;  // the side that just moved
  auto add = [&](int from, int to, int passed) {
    eg_position q = p;
    move_man(&q, from, to, p.board[from]);
    q.side = them;
    // The side to move in the child must not have been in check in the parent.
    if (eg_in_check(q, p.side)) return;
    parents[n] = q;
    ep_square[n] = (uint8_t)passed;
    ++n;
  };
  for (int i = 0; i < p.men; ++i) {
    const int code = p.code[i];
    if (eg_colour_of(code) != them) continue;
    const int from = p.square[i], f0 = from & 7, r0 = from >> 3;
    const int kind = eg_kind_of(code);
    if (kind == eg_pawn) {
      const int back = them == 0 ? -1 : 1, start_rank = them == 0 ? 1 : 6;
      const int r1 = r0 + back;
      // The pawn's previous square must lie on the second to seventh rank and be empty; a man
      // directly behind rules out both step lengths.
      if (r1 < 1 || r1 > 6 || p.board[r1 * 8 + f0]) continue;
      add(from, r1 * 8 + f0, 0);
      // A white pawn on e4 (28) may come from e2 (12), with e3 (20) recorded as the passed square.
      if (r1 + back == start_rank && !p.board[(r1 + back) * 8 + f0]) add(from, (r1 + back) * 8 + f0, r1 * 8 + f0);
      continue;
    }
    if (kind == eg_king || kind == eg_knight) {
      const int(*steps)[2] = kind == eg_king ? king_steps : knight_steps;
      for (int s = 0; s < 8; ++s) {
        const int f = f0 + steps[s][0], r = r0 + steps[s][1];
        if (on_board(f, r) && !p.board[r * 8 + f]) add(from, r * 8 + f, 0);
      }
      continue;
    }
    for (int d = 0; d < 8; ++d) {
      const int* ray = d < 4 ? rook_rays[d] : bishop_rays[d - 4];
      if ((d < 4 && kind == eg_bishop) || (d >= 4 && kind == eg_rook)) continue;
      int f = f0 + ray[0], r = r0 + ray[1];
      // Captures are not undone, so the way back runs over empty squares and ends before the first
      // man.
      while (on_board(f, r) && !p.board[r * 8 + f]) {
        add(from, r * 8 + f, 0);
        f += ray[0];
        r += ray[1];
      }
    }
  }
  return n;
}
