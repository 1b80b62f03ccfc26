/*
 * Runs the console game: the loop lets the engine move whenever side_to_move equals computer_side,
 * and otherwise prompts for a line and dispatches on its first word. A word that matches no
 * command is tried as a move. Commands work directly on the shared board, the search limits and
 * computer_side, so what a command leaves in computer_side decides whether the engine moves before
 * the next prompt. Tables and a start position must be ready before the loop starts, as
 * start_console arranges.
 */
#include "front/console.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "board/attack.h"
#include "board/fen.h"
#include "board/keys.h"
#include "board/makemove.h"
#include "board/movegen.h"
#include "board/movetext.h"
#include "board/see.h"
#include "book/polyglot.h"
#include "eval/evaluate.h"
#include "eval/score.h"
#include "eval/material.h"
#include "eval/pawns.h"
#include "front/bench.h"
#include "front/board_display.h"
#include "front/command_input.h"
#include "front/game.h"
#include "runtime/output.h"
#include "runtime/settings.h"
#include "nn/accumulator.h"
#include "nn/network.h"
#include "platform/build.h"
#include "platform/platform.h"
#include "search/driver.h"
#include "search/ordering.h"
#include "search/polling.h"
#include "search/position_setup.h"

namespace {

// Text only: a command works through its branch in console_command. That function also accepts
// "white", "black", "convert" and "help", which are not listed here.
const char* const help_lines[] = {
    "on\t- computer plays for the side to move",
    "off\t- computer stops playing",
    "st n\t- search for n seconds per move",
    "sd n\t- search n ply per move",
    "new\t- starts a new game",
    "sb s\t- set board position using s (fen notation)",
    "fen\t- print the board position as a fen string",
    "board\t- display the board",
    "list\t- display list of pieces on board",
    "eval\t- static eval in cp",
    "imbal\t- info for imbalance",
    "see\t- static exchange eval for a square",
    "undo\t- takes back a move",
    "hint\t- hint a move for board with 1 sec search time",
    "hash\t- print hash key",
    "perft n\t- run the built-in perft in n depth",
    "bench\t- run the built-in benchmark",
    "test\t- run the built-in test",
    "quit\t- exit the program",
    "Enter moves in coordinate notation, e.g., e2e4, e7e8Q",
};

// "st n": n seconds per move; a negative n counts as 0, and anything from
// 33,555 seconds on is no time limit (n × 1,000 would leave 32 bits).
int seconds_to_budget(int n) {
  if (n < 0) return 0;
  return n > no_time_limit / 1000 ? no_time_limit : n * 1000;
}

// Words of the "see" dialogue, taken from the following input lines.
char dialogue_line[command_line_size];
// The unread remainder of dialogue_line, or nullptr before the first line of a dialogue.
const char* dialogue_rest = nullptr;

// Skips blank lines and returns 0 only at the end of input. Since the remainder of a line is kept
// between calls, "w 52 36" typed at the first prompt answers all three questions.
int read_dialogue_word(char* word, int size) {
  for (;;) {
    if (dialogue_rest) {
      const char* after = first_word(dialogue_rest, word, size);
      if (after) {
        dialogue_rest = after;
        return 1;
      }
    }
    if (!read_command_line(dialogue_line)) return 0;
    dialogue_rest = dialogue_line;
  }
}

void see_dialogue() {
  // Drops words left over from an earlier dialogue, which would otherwise answer the first
  // question.
  dialogue_rest = nullptr;
  char side_word[command_line_size], from_word[command_line_size], to_word[command_line_size];
  print_direct("side? (w/b) ");
  const bool side_ok = read_dialogue_word(side_word, sizeof side_word);
  if (side_ok) print_direct("%s", side_word);
  else print_direct("Fail to read side\n");
  print_direct("square from? (0-63) ");
  // Stays -1 when no word could be read, which the range test below refuses.
  int from = -1, to = -1;
  const bool from_ok = read_dialogue_word(from_word, sizeof from_word) && read_command_number(from_word, &from);
  if (from_ok) print_direct("%d", from);
  else print_direct("Fail to read square from\n");
  print_direct("square to? (0-63) ");
  const bool to_ok = read_dialogue_word(to_word, sizeof to_word) && read_command_number(to_word, &to);
  // The echoed answer ends the dialogue's line; a failed read has its own.
  if (to_ok) print_direct("%d\n", to);
  else print_direct("Fail to read square to\n");
  const int side = side_ok && !std::strcmp(side_word, "w") ? 1 : side_ok && !std::strcmp(side_word, "b") ? 0 : -1;
  // The exchange evaluation indexes the board by these answers: only a side
  // and two squares that were read and lie on the board reach it.
  if (side < 0 || !from_ok || !to_ok || from < 0 || from > 63 || to < 0 || to > 63) {
    print_direct("SEE needs a side w or b and two squares 0-63.\n");
    return;
  }
  // The target square is passed before the origin, the reverse of the order of the questions.
  print_direct("SEE = %d cp\n", static_exchange_eval(side, to, from, 0));
  print_direct("SEE_fast = %d cp\n", static_exchange_eval(side, to, from, 1));
}

void list_pieces() {
  static const char* names[6] = {"pawn", "knight", "bishop", "rook", "queen", "king"};
  static const char* plural[5] = {"pawns", "knights", "bishops", "rooks", "queens"};
  for (int c : {colour_white, colour_black})
    for (int t = 0; t < 5; ++t)
      print_direct("Number of %s %s: %d\n", c == colour_white ? "white" : "black", plural[t], piece_count[c][t]);
  for (int c : {colour_white, colour_black}) {
    print_direct("\n");
    // The walk stops at the first free slot, so a piece stored behind a gap would not be listed.
    for (int t = 0; t < 6; ++t)
      for (int i = 0; i < list_slots && piece_list[c][t][i] != free_slot; ++i)
        print_direct("%s %s on square: %d\n", c == colour_white ? "white" : "black", names[t], piece_list[c][t][i]);
  }
}

void hint_search() {
  print_direct("searching ...\n");
  const packed_move hint = find_hint_move();
  if (hint != no_move) {
    char text[move_text_size];
    print_direct("Hint: %s\n", format_move_text(hint, text));
  }
}

// Replaces the position on the board with the start position. Depths run from 0 up to and
// including depth, so a negative depth prints only the heading. Seconds are cut to whole ones:
// 2,999 ms shows as 2.
void run_perft(int depth) {
  set_up_position(start_position_fen);
  print_direct("Performance Test\n");
  print_direct("Ply\tSeconds\tNodes\n");
  for (int i = 0; i <= depth; ++i) {
    const uint64_t start = now_ms();
    const uint64_t nodes = perft_nodes(i);
    const uint64_t elapsed = now_ms() - start;
    print_direct("%d:\t%d\t%llu\n", i, (int)(elapsed / 1000), (unsigned long long)nodes);
  }
  print_direct("\n");
}

void engine_move() {
  rebase_history();
  search_mode = search_normal;
  find_best_move();
  search_mode = search_idle;
  if (pv_table[0][0] == no_move) {
    print_direct("(no legal moves)\n");
    // Without this the side to move would still be the engine's, and console_loop would call this
    // function again without end.
    computer_side = colour_empty;
    return;
  }
  char text[move_text_size];
  print_direct("Computer's move: %s\n\n", format_move_text(pv_table[0][0], text));
  apply_move(pv_table[0][0]);
  // The opponent is now to move, so this tests whether the engine's move ended the game.
  report_game_result();
}

// parse_move_text gives an index into move_stack, or -2 for text reported as an unknown command
// and -1 for an illegal move. A move found there can still fail in apply_move because it leaves
// the king in check.
void user_move(const char* word) {
  rebase_history();
  const int index = parse_move_text(word);
  if (index == -2) {
    print_direct("Error (unknown command): %s\n", word);
  } else if (index == -1) {
    print_direct("Illegal move: %s\n", word);
  } else if (!apply_move(move_stack[index].move)) {
    print_direct("Illegal move (King is in check): %s\n", word);
  } else {
    report_game_result();
  }
}

}  // namespace

void print_hash_keys() {
  char fen[128];
  position_to_fen(fen);
  // Must run before pawn_key is read into the table below.
  compute_pawn_key();
  // The Android x86-64 build shows the keys in decimal, the others in hexadecimal.
  const char* const names[4] = {"book    ", "polyglot", "native  ", "pawn    "};
  // The first key is computed from the FEN text and the second by polyglot_key() without it, so
  // the two lines can be compared.
  const unsigned long long keys[4] = {polyglot_key_from_fen(fen), polyglot_key(), hash_key, pawn_key};
  for (int i = 0; i < 4; ++i)
    print_direct(build_android_x86_64 ? "hash %s = %016llu\n" : "hash %s = %016llx\n", names[i], keys[i]);
}

void console_loop() {
  char line[command_line_size];
  for (;;) {
    std::fflush(stdout);
    // Tested before any input is read, so after "on" the engine moves at once. Its move passes the
    // turn, and the next round prompts the user.
    if (side_to_move == computer_side) {
      engine_move();
      continue;
    }
    print_direct("\nvelmora> ");
    if (!read_command_line(line)) return;
    console_command(line);
  }
}

// Reads no input despite its place among the dialect polls: a line typed during a search waits for
// the next prompt, and only the clock is tested here.
void poll_console_input() {
  if (search_mode == search_normal) search_clock_test();
}

void console_command(const char* line) {
  char word[command_line_size];
  const char* rest = first_word(line, word, sizeof word);
  if (!rest) return;
  int n;
  if (!std::strcmp(word, "on")) {
    computer_side = side_to_move;
  } else if (!std::strcmp(word, "off")) {
    computer_side = colour_empty;
  } else if (!std::strcmp(word, "st")) {
    if (read_command_number(rest, &n)) {
      time_budget_ms = seconds_to_budget(n);
      // "st" and "sd" replace each other: a time lifts the depth limit to max_depth, and a depth
      // removes the time limit.
      max_search_depth = max_depth;
    } else {
      print_direct("Error (st needs a number of seconds): %s\n", line);
    }
  } else if (!std::strcmp(word, "sd")) {
    if (read_command_number(rest, &n)) {
      max_search_depth = n > max_depth ? max_depth : n;
      time_budget_ms = no_time_limit;
    } else {
      print_direct("Error (sd needs a depth): %s\n", line);
    }
  } else if (!std::strcmp(word, "new")) {
    set_up_position(start_position_fen);
    // Only "new" clears what earlier searches learned; "sb" changes the position without this
    // call.
    reset_learned_search_state();
  } else if (!std::strcmp(word, "convert")) {
    nn_convert();
  } else if (!std::strcmp(word, "sb")) {
    // The text after the word's blank; a line without one does nothing.
    if (*rest) {
      const char* fen = rest;
      while (*fen == ' ' || *fen == '\t') ++fen;
      set_up_position(fen);
    }
  } else if (!std::strcmp(word, "fen")) {
    char fen[128];
    position_to_fen(fen);
    print_direct("%s\n", fen);
  } else if (!std::strcmp(word, "board")) {
    display_board();
  } else if (!std::strcmp(word, "list")) {
    list_pieces();
  } else if (!std::strcmp(word, "eval")) {
    compute_material_sums();
    // The window from -10000 to 10000 lies outside the static range of 8999 either way, so neither
    // bound falls among ordinary static scores.
    print_direct("Static Eval = %d cp\n", evaluate(-mate_score, mate_score));
  } else if (!std::strcmp(word, "imbal")) {
    print_material_stats();
  } else if (!std::strcmp(word, "see")) {
    see_dialogue();
  } else if (!std::strcmp(word, "hint")) {
    hint_search();
  } else if (!std::strcmp(word, "hash")) {
    print_hash_keys();
  } else if (!std::strcmp(word, "undo")) {
    // Never past the position that was set up.
    if (game_ply > history_start_ply) {
      // Switches the engine off first. If it plays Black and has just replied, undoing that one
      // move puts Black on move again, and the loop would have it play at once.
      computer_side = colour_empty;
      undo_move();
      ply = 0;
    }
  } else if (!std::strcmp(word, "perft")) {
    if (read_command_number(rest, &n)) run_perft(n);
    else print_direct("Error (perft needs a depth): %s\n", line);
  } else if (!std::strcmp(word, "bench")) {
    // The bench leaves its last position on the board; with the engine off, the loop does not
    // start a move there.
    computer_side = colour_empty;
    run_bench();
  } else if (!std::strcmp(word, "test")) {
    run_test_suite();
  } else if (!std::strcmp(word, "quit")) {
    print_direct("Bye!\n");
    std::exit(0);
  } else if (!std::strcmp(word, "white")) {
    // The named side is put on move and the engine takes the other, so the user plays White here.
    // The call refuses and changes nothing when the side not to move would stand in check.
    give_move_to(colour_white);
  } else if (!std::strcmp(word, "black")) {
    give_move_to(colour_black);
  } else if (!std::strcmp(word, "help")) {
    print_direct("\n");
    for (const char* h : help_lines) print_direct("%s\n", h);
    print_direct("\n");
  } else {
    user_move(word);
  }
}
