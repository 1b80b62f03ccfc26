/*
 * Sets up a position from a FEN text or an xboard edit, and writes the current one as FEN. Both
 * set-ups take a snapshot, write straight into the global board and game fields, and then call
 * validate_position. A rejected position is undone from the snapshot. An accepted one goes to
 * refresh_position_state, which derives the piece lists, king squares, sums, key and accumulator.
 * That state is rebuilt only after acceptance, so until then it still describes the previous
 * position.
 */
#include "board/fen.h"

#include <cstdio>
#include <cstring>

#include "board/attack.h"
#include "board/board.h"
#include "board/keys.h"
#include "board/movegen.h"
#include "board/psqt.h"
#include "board/rays.h"
#include "runtime/output.h"
#include "board/board_accumulator.h"

const char start_position_fen[] = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

// A set-up whose history ply would leave fewer than max_ply + 1 undo records
// free starts its history at the same side-to-move parity near zero; the
// dropped plies are kept in history_ply_offset for the move number.
static constexpr int max_setup_ply = undo_stack_size - max_ply - 1;
static constexpr int max_fifty_counter = 100;

// The fields a rejected set-up must leave untouched.
struct position_snapshot {
  // Piece lists, king squares and the key are absent because a rejected set-up never reaches the
  // code that rewrites them.
  int colour[64], piece[64];
  int side, castle, ep, fifty, game, start, offset, move_counter, computer;
};

static void take_snapshot(position_snapshot& s) {
  std::memcpy(s.colour, square_colour, sizeof s.colour);
  std::memcpy(s.piece, square_piece, sizeof s.piece);
  s.side = side_to_move;
  s.castle = castle_rights;
  s.ep = ep_square;
  s.fifty = fifty_counter;
  s.game = game_ply;
  s.start = history_start_ply;
  s.offset = history_ply_offset;
  s.move_counter = game_move_counter;
  s.computer = computer_side;
}

static void restore_snapshot(const position_snapshot& s) {
  std::memcpy(square_colour, s.colour, sizeof s.colour);
  std::memcpy(square_piece, s.piece, sizeof s.piece);
  // validate_position may have rebuilt the occupancy from the rejected board, so it is computed
  // again from the restored one.
  compute_occupied_squares();
  side_to_move = s.side;
  side_not_to_move = s.side ^ 1;
  castle_rights = s.castle;
  ep_square = s.ep;
  fifty_counter = s.fifty;
  game_ply = s.game;
  history_start_ply = s.start;
  history_ply_offset = s.offset;
  game_move_counter = s.move_counter;
  computer_side = s.computer;
}

static void report_rejected(const char* what, const char* reason) {
  print_message("Illegal position (%s): %.200s\n", reason, what);
}

// Castling rights that the king and rook placement supports.
static int supported_castle_rights(int rights) {
  auto at = [](int sq, int colour, int type) { return square_colour[sq] == colour && square_piece[sq] == type; };
  int ok = 0;
  if (at(60, colour_white, piece_king)) {
    if (at(63, colour_white, piece_rook)) ok |= 1;
    if (at(56, colour_white, piece_rook)) ok |= 2;
  }
  if (at(4, colour_black, piece_king)) {
    if (at(7, colour_black, piece_rook)) ok |= 4;
    if (at(0, colour_black, piece_rook)) ok |= 8;
  }
  // Rights 15 with no white rook on square 63 give 15 & 14 = 14: white's king-side right goes, the
  // other three stay.
  return rights & ok;
}

// An e.p. square is kept only where the side not to move can just have made
// a double step across it: the square and the start square empty, its pawn
// standing in front.
static bool plausible_ep_square(int ep) {
  // Needs the board and side_to_move already read. After e7-e5 with white to move, ep is 20 (e6):
  // square 12 (e7) must be empty and square 28 (e5) must hold a black pawn.
  if (ep < 0 || ep > 63) return false;
  if (square_piece[ep] != piece_empty) return false;
  if (side_to_move == colour_white) {
    if ((ep >> 3) != 2) return false;  // rank 6
    return square_piece[ep - 8] == piece_empty && square_piece[ep + 8] == piece_pawn &&
           square_colour[ep + 8] == colour_black;
  }
  if ((ep >> 3) != 5) return false;  // rank 3
  return square_piece[ep + 8] == piece_empty && square_piece[ep - 8] == piece_pawn &&
         square_colour[ep - 8] == colour_white;
}

// Returns the reason for a rejection, or null when the position is accepted. It reads the square
// arrays and the side to move, not the piece lists, which still belong to the previous position.
const char* validate_position() {
  int kings[2] = {0, 0}, king_at[2] = {-1, -1}, men[2] = {0, 0};
  int count[2][6] = {};
  for (int s = 0; s < 64; ++s) {
    const int p = square_piece[s], c = square_colour[s];
    // Both arrays must call the square empty; if only one does, the next test rejects it.
    if (p == piece_empty && c == colour_empty) continue;
    if (p < 0 || p > 5 || (c != colour_white && c != colour_black)) return "bad square contents";
    ++men[c];
    ++count[c][p];
    if (p == piece_king) {
      ++kings[c];
      king_at[c] = s;
    }
    if (p == piece_pawn && ((s >> 3) == 0 || (s >> 3) == 7)) return "pawn on the first or last rank";
  }
  for (int c = 0; c < 2; ++c) {
    if (kings[c] != 1) return c == colour_white ? "white needs exactly one king" : "black needs exactly one king";
    if (count[c][piece_pawn] > 8) return "more than 8 pawns of one colour";
    if (men[c] > 16) return "more than 16 men of one colour";
    // Each piece list holds 10 squares, and every pawn may still promote.
    for (int t = piece_knight; t <= piece_queen; ++t)
      if (count[c][t] + count[c][piece_pawn] > list_slots) return "too many pieces of one kind";
  }
  compute_occupied_squares();  // the attack test reads it
  // king_square is still that of the previous position, hence king_at. The king count above
  // guarantees that it holds a real square.
  if (is_square_attacked(king_at[side_not_to_move], side_to_move)) return "the side not to move is in check";
  return nullptr;
}

static const char* skip_spaces(const char* p) {
  while (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n') ++p;
  return p;
}

// Reads a decimal number, saturating at limit.
static const char* read_number(const char* p, long limit, long& out) {
  out = 0;
  while (*p >= '0' && *p <= '9') {
    out = out * 10 + (*p - '0');
    // Clamping after each digit keeps out from overflowing while the remaining digits are still
    // consumed. With no digit at all the result is 0 and p stays put.
    if (out > limit) out = limit;
    ++p;
  }
  return p;
}

// Returns 1 when the position is set up and 0 when it is rejected or fen is null. Fields after the
// side to move may be missing: they then mean no castling rights, no e.p. square, a fifty-move
// count of 0 and move 1.
int set_position_from_fen(const char* fen) {
  if (!fen) return 0;
  position_snapshot before;
  take_snapshot(before);

  const char* p = skip_spaces(fen);
  const char* reason = nullptr;

  // Board: ranks 8 to 1, each exactly eight squares, separated by "/".
  for (int s = 0; s < 64; ++s) {
    square_colour[s] = colour_empty;
    square_piece[s] = piece_empty;
  }
  int square = 0, file = 0;
  while (*p && *p != ' ' && *p != '\t' && !reason) {
    const char ch = *p++;
    if (ch == '/') {
      // The square test also rejects a slash after the eighth rank.
      if (file != 8 || square >= 64) reason = "bad board field";
      file = 0;
      continue;
    }
    if (ch >= '1' && ch <= '8') {
      file += ch - '0';
      if (file > 8) {
        reason = "bad board field";
        break;
      }
      square += ch - '0';
      continue;
    }
    const char* letters = "pnbrqkPNBRQK";
    const char* hit = std::strchr(letters, ch);
    if (!hit || file >= 8 || square >= 64) {
      reason = hit ? "bad board field" : "unknown letter in board field";
      break;
    }
    // Black letters come first, each half in piece_type order: 'N' has index 7, so it is white and
    // 7 % 6 = 1, a knight.
    const int idx = (int)(hit - letters);
    square_colour[square] = idx < 6 ? colour_black : colour_white;
    square_piece[square] = idx % 6;
    ++square;
    ++file;
  }
  if (!reason && (square != 64 || file != 8)) reason = "board field does not describe 64 squares";

  if (!reason) {
    // Side to move; a text that ends here means black, as the reader always did.
    p = skip_spaces(p);
    if (*p == 'w') {
      side_to_move = colour_white;
      ++p;
    } else if (*p == 'b' || *p == '\0') {
      side_to_move = colour_black;
      if (*p) ++p;
    } else {
      reason = "bad side to move";
    }
    side_not_to_move = side_to_move ^ 1;
  }

  if (!reason) {
    p = skip_spaces(p);
    castle_rights = 0;
    if (*p == '-') {
      ++p;
    } else {
      for (;; ++p) {
        if (*p == 'K') castle_rights |= 1;
        else if (*p == 'Q') castle_rights |= 2;
        else if (*p == 'k') castle_rights |= 4;
        else if (*p == 'q') castle_rights |= 8;
        else break;
      }
    }
    castle_rights = supported_castle_rights(castle_rights);

    p = skip_spaces(p);
    ep_square = -1;
    if (*p == '-') {
      ++p;
    } else if (*p >= 'a' && *p <= 'h') {
      const int f = *p - 'a';
      ++p;
      if (*p >= '1' && *p <= '8') {
        const int candidate = 8 * (8 - (*p - '0')) + f;
        ++p;
        // An e.p. square that fails the test is dropped without rejecting the position.
        if (plausible_ep_square(candidate)) ep_square = candidate;
      }
    }

    long number;
    p = skip_spaces(p);
    p = read_number(p, 1000000, number);
    fifty_counter = (int)(number > max_fifty_counter ? max_fifty_counter : number);
    p = skip_spaces(p);
    p = read_number(p, 100000000, number);
    if (number == 0) number = 1;
    // side_not_to_move is 1 when black is to move, so an even ply means white to move and an odd
    // one black.
    long history = 2 * (number - 1) + side_not_to_move;
    history_ply_offset = 0;
    // Black to move at move 500 gives ply 999, which becomes ply 1 with an offset of 998; their
    // sum still yields move 500 in position_to_fen.
    if (history > max_setup_ply) {
      history_ply_offset = (int)(history - (history & 1));
      history &= 1;
    }
    game_ply = (int)history;
    game_move_counter = game_ply;
    reason = validate_position();
  }

  if (reason) {
    restore_snapshot(before);
    report_rejected(fen, reason);
    return 0;
  }
  computer_side = colour_empty;
  refresh_position_state();
  return 1;
}

// Derives the remaining state from the square arrays and game fields, which must already be valid.
// The current ply becomes the start of the history, so older undo records no longer count.
void refresh_position_state() {
  ply = 0;
  ply_move_start[0] = 0;
  history_start_ply = game_ply;

  std::memset(piece_count, 0, sizeof piece_count);
  for (auto& colour : piece_list)
    for (auto& list : colour)
      for (int& slot : list) slot = free_slot;
  for (int s = 0; s < 64; ++s) {
    const int t = square_piece[s];
    if (t > 5) continue;
    const int c = square_colour[s] == colour_white ? colour_white : colour_black;
    if (t == piece_king) {
      king_square[c] = s;
      piece_list[c][piece_king][0] = s;
    } else if (piece_count[c][t] < list_slots) {
      piece_list_slot[s] = piece_count[c][t];
      piece_list[c][t][piece_count[c][t]++] = s;
    }
  }
  rebuild_pesto_sums();
  compute_occupied_squares();

  hash_key = compute_position_key();

  if (accumulator_stack) {
    reset_accumulator_stack();
    // Reads the lists, counts and king squares, so it must follow the loop that fills them.
    refresh_accumulator();
  }
}

// The pieces stay, so the lists remain valid. The e.p. square goes because it belonged to the
// other side's turn, and the history restarts because the last recorded move no longer led to this
// position.
void set_side_to_move(int side) {
  side_to_move = side;
  side_not_to_move = side ^ 1;
  ep_square = -1;
  hash_key = compute_position_key();
  history_start_ply = game_ply;
  if (accumulator_stack) {
    reset_accumulator_stack();
    refresh_accumulator();
  }
}

// Tokens of the edit, taken from whole lines; at most 15 characters of a
// token are kept (only the first three are used).
struct edit_token_reader {
  int (*next_line)(char*, int);
  char line[256] = {};
  const char* p = nullptr;

  // Returns 0 at the end of input. p survives between calls, so one line can supply several
  // tokens; blank lines are skipped, and an overlong token is cut but consumed whole.
  int next(char* out, int size) {
    for (;;) {
      while (p && (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n')) ++p;
      if (p && *p) break;
      if (next_line(line, sizeof line) <= 0) return 0;
      p = line;
    }
    int n = 0;
    while (*p && *p != ' ' && *p != '\t' && *p != '\r' && *p != '\n') {
      if (n < size - 1) out[n++] = *p;
      ++p;
    }
    out[n] = '\0';
    return 1;
  }
};

static int token_square(const char* token) {
  // The first character is the piece letter or 'x': "Pe4" gives 8 * (8 - 4) + 4 = 36. A one-letter
  // token fails on its terminator before token[2] is read.
  if (token[1] < 'a' || token[1] > 'h' || token[2] < '1' || token[2] > '8') return -1;
  return 8 * (8 - (token[2] - '0')) + (token[1] - 'a');
}

// Edits start from the current board, with white as the colour being placed, until '#' clears it
// or 'c' switches colour. The side to move is kept, and tokens naming no valid square are ignored.
int edit_board_xboard(int (*next_line)(char* line, int size)) {
  position_snapshot before;
  take_snapshot(before);
  int colour = colour_white;
  char token[16];
  edit_token_reader reader{next_line, {}, nullptr};
  // End of input ends the edit like ".".
  while (reader.next(token, sizeof token) && token[0] != '.') {
    const char* hit;
    if (token[0] == '#') {
      for (int s = 0; s < 64; ++s) {
        square_colour[s] = colour_empty;
        square_piece[s] = piece_empty;
      }
    } else if (token[0] == 'c') {
      colour ^= 1;
    } else if (token[0] == 'x') {
      const int s = token_square(token);
      if (s >= 0) {
        square_colour[s] = colour_empty;
        square_piece[s] = piece_empty;
      }
    } else if (token[0] && (hit = std::strchr("PNBRQK", token[0])) != nullptr) {
      const int s = token_square(token);
      if (s >= 0) {
        square_colour[s] = colour;
        square_piece[s] = (int)(hit - "PNBRQK");
      }
    }
  }
  // The edit carries no castling rights, so each one that the king and rook placement supports is
  // granted.
  castle_rights = supported_castle_rights(15);
  ep_square = -1;
  fifty_counter = 0;
  game_ply = 0;
  history_ply_offset = 0;
  const char* reason = validate_position();
  if (reason) {
    restore_snapshot(before);
    print_message("Illegal position (%s)\n", reason);
    return 0;
  }
  refresh_position_state();
  return 1;
}

int position_to_fen(char* out) {
  char* o = out;
  for (int row = 0; row < 8; ++row) {
    int empty = 0;
    for (int f = 0; f < 8; ++f) {
      const int s = row * 8 + f;
      if (square_piece[s] > 5) {
        ++empty;
        continue;
      }
      if (empty) *o++ = (char)('0' + empty);
      empty = 0;
      const char letter = "PNBRQK"[square_piece[s]];
      *o++ = square_colour[s] == colour_white ? letter : (char)(letter - 'A' + 'a');
    }
    // Flushes a run of empty squares that reaches the end of the rank, which no piece has ended.
    if (empty) *o++ = (char)('0' + empty);
    if (row < 7) *o++ = '/';
  }
  *o++ = ' ';
  *o++ = side_to_move == colour_white ? 'w' : 'b';
  *o++ = ' ';
  if (castle_rights == 0) *o++ = '-';
  if (castle_rights & 1) *o++ = 'K';
  if (castle_rights & 2) *o++ = 'Q';
  if (castle_rights & 4) *o++ = 'k';
  if (castle_rights & 8) *o++ = 'q';
  *o++ = ' ';
  if (ep_square < 0) {
    *o++ = '-';
  } else {
    *o++ = (char)('a' + (ep_square & 7));
    *o++ = (char)('0' + 8 - (ep_square >> 3));
  }
  // Halving drops the side-to-move bit: ply 5, black to move, gives 5 / 2 + 1 = move 3. The offset
  // restores plies that a set-up dropped.
  return std::sprintf(o, " %d %d", fifty_counter, (game_ply + history_ply_offset) / 2 + 1);
}
