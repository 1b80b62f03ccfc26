#include "front/xboard.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "board/fen.h"
#include "board/keys.h"
#include "board/makemove.h"
#include "board/movegen.h"
#include "board/movetext.h"
#include "egbb_bridge/bitbases.h"
#include "book/book.h"
#include "eval/evaluate.h"
#include "front/bench.h"
#include "front/command_input.h"
#include "front/game.h"
#include "runtime/numbers.h"
#include "runtime/output.h"
#include "runtime/settings.h"
#include "nn/accumulator.h"
#include "platform/platform.h"
#include "search/time_plan.h"
#include "search/table_setup.h"
#include "search/driver.h"
#include "search/ordering.h"
#include "front/uci_options.h"
#include "front/xboard_poll.h"
#include "search/tt.h"
#include "search/position_setup.h"

int moves_per_time_control;
int increment_ms;

void xboard_reset_time_control() {
  moves_per_time_control = 0;
  increment_ms = 0;
}

void xboard_time_rule(int remaining_cs) {
  const int game_plies = game_ply + history_ply_offset;
  const int made = (computer_side == colour_white ? game_plies + 1 : game_plies) / 2;
  time_budget_ms = xboard_clock_budget(remaining_cs, moves_per_time_control, made, increment_ms);
  max_search_depth = max_depth;
}

namespace {

// "NAME=N": the number after the name, held to low..high.
bool option_number(const char* text, const char* name, int low, int high, int* out) {
  const size_t n = std::strlen(name);
  return !std::strncmp(text, name, n) && read_clamped_int(text + n, low, high, out);
}

// "ping N" echoes N as it was written: it is a token for the interface,
// whatever its size.
void answer_ping(const char* rest, const char* line) {
  const char* p = rest;
  while (*p == ' ' || *p == '\t') ++p;
  const char* digits = *p == '+' || *p == '-' ? p + 1 : p;
  const char* end = digits;
  while (*end >= '0' && *end <= '9') ++end;
  if (end == digits) print_and_log(2, "Error (ping needs a number): %s\n", line);
  else print_and_log(2, "pong %.*s\n", (int)(end - p), p);
}

void print_features() {
  print_and_log(2,
                "feature myname=\"%s\" ping=1 setboard=1 usermove=1 debug=1 sigint=0 sigterm=0 playother=1 "
                "colors=0 draw=0 reuse=0\n",
                "Velmora");
  // The options xboard shares with UCI, by their xboard names, in the UCI
  // table's order.
  for (int i = 0; i < uci_option_count; ++i) {
    const uci_option& o = uci_options[i];
    if (!o.xboard_name) continue;
    if (o.type == option_spin)
      print_and_log(2, "feature option=\"%s -spin %d %d %d\"\n", o.xboard_name, *o.number, o.min, o.max);
    else if (o.type == option_check)
      print_and_log(2, "feature option=\"%s -check %d\"\n", o.xboard_name, *o.number ? 1 : 0);
    else if (o.type == option_string) print_and_log(2, "feature option=\"%s -file %s\"\n", o.xboard_name, o.text);
    else if (o.type == option_button) print_and_log(2, "feature option=\"%s -button\"\n", o.xboard_name);
  }
  print_and_log(2, "feature egt=\"scorpio\"\n");
  print_and_log(2, "feature done=1\n");
}

void resize_hash(int size) {
  hash_size_mb = size;
  prepare_hash_tables();
  print_direct("# Table Hash Size %d Mb.\n", hash_size_mb);
  print_direct("# Eval Hash Size %d Mb.\n", eval_cache_mb);
  print_direct("# Pawn Hash Size %d Mb.\n", pawn_hash_mb);
}

void load_bitbases_from(const char* path) {
  set_path_setting(bitbase_dir, path);
  bitbase_max_men = detect_bitbase_men();
  bitbases_loaded = load_bitbases((long long)bitbase_cache_mb * 1048576);
}

// "NAME=PATH": the rest of the line after the name, blanks inside it
// included (a path may hold them), without the blanks before and after it;
// false when nothing is left. out has room for a whole command line.
bool path_value(const char* text, const char* name, char* out) {
  const size_t n = std::strlen(name);
  if (std::strncmp(text, name, n)) return false;
  const char* path = text + n;
  while (*path == ' ' || *path == '\t') ++path;
  size_t length = strnlen(path, command_line_size - 1);
  while (length > 0 && (path[length - 1] == ' ' || path[length - 1] == '\t')) --length;
  std::memcpy(out, path, length);
  out[length] = '\0';
  return length > 0;
}

void handle_option(const char* text) {
  int n;
  char value[command_line_size];
  if (option_number(text, "Hash_Size=", INT_MIN, INT_MAX, &n)) {
    if (n != hash_size_mb) resize_hash(n < 8 ? 8 : n > 1024 ? 1024 : n);
  } else if (option_number(text, "Use_NNUE=", INT_MIN, INT_MAX, &n)) {
    set_evaluation_mode(n);
    print_and_log(2, n ? "# VELMORA NN eval will be used\n" : "# VELMORA HCE eval will be used\n");
  } else if (option_number(text, "OwnBook=", INT_MIN, INT_MAX, &n)) {
    // 0 turns the book off at once; any other number opens it.
    own_book_enabled = n;
    if (n) open_book();
    else close_book();
  } else if (path_value(text, "Book_File=", value)) {
    // A new file is opened only while the own book is on; otherwise it is
    // kept for the "OwnBook" that turns the book on.
    char cut[path_setting_size];
    set_path_setting(cut, value);
    if (std::strcmp(cut, book_path)) {
      close_book();
      set_path_setting(book_path, value);
      if (own_book_enabled) open_book();
    }
  } else if (path_value(text, "EGBB_Path=", value)) {
    if (!bitbases_loaded) load_bitbases_from(value);
  } else if (option_number(text, "Move_Overhead=", 0, 5000, &n)) {
    move_overhead_ms = n;
  } else if (!std::strncmp(text, "Clear_Hash", 10) && (text[10] == '\0' || (text[10] == '=' && text[11]))) {
    clear_hash_tables();
  }
}

// "egtpath scorpio PATH" or "egtpath scorpio=PATH": the path is the rest
// of the line, blanks included.
void handle_egtpath(const char* text) {
  char path[command_line_size];
  if (bitbases_loaded) return;
  if (path_value(text, "scorpio=", path) || path_value(text, "scorpio ", path)) load_bitbases_from(path);
}

// The move text of a "usermove" line (after its word) or of a bare move.
void play_user_move(const char* p) {
  while (*p == ' ' || *p == '\t') ++p;
  char text[6] = {};
  int n = 0;
  for (; *p && n < 5; ++p) {
    const bool alnum = (*p >= 'a' && *p <= 'z') || (*p >= 'A' && *p <= 'Z') || (*p >= '0' && *p <= '9');
    if (!alnum) {
      if (n > 0) break;
      continue;
    }
    text[n++] = *p;
  }
  if (n < 4) {
    print_and_log(2, "Illegal move: %s\n", text);
    return;
  }
  rebase_history();
  const int index = parse_move_text(text);
  if (index < 0) {
    print_and_log(2, "Illegal move: %s\n", text);
  } else if (!apply_move(move_stack[index].move)) {
    print_and_log(2, "Illegal move (King is in check): %s\n", text);
  } else {
    ++game_move_counter;
    report_game_result();
  }
}

// A word that is a move in coordinate notation, sent without "usermove"
// (by an interface that turned that feature down, or during an analysis).
bool is_bare_move(const char* w) {
  const size_t n = std::strlen(w);
  return (n == 4 || n == 5) && w[0] >= 'a' && w[0] <= 'h' && w[1] >= '1' && w[1] <= '8' && w[2] >= 'a' && w[2] <= 'h' &&
         w[3] >= '1' && w[3] <= '8';
}

void hint_search() {
  const packed_move hint = find_hint_move();
  if (hint != no_move) {
    char text[move_text_size];
    print_and_log(2, "Hint: %s\n", format_move_text(hint, text));
  }
}

// Analysis mode: the current position is analysed until a line arrives;
// the line is handled as a command (a move, "undo", "new", "setboard",
// "quit", ...) and the position it leaves is analysed on, until "exit". An
// analysis that reached the depth limit waits for the next line.
void analyze() {
  // As in UCI: the book is reopened after the analysis only when it was open.
  const bool book_was_open = book_stream != nullptr;
  close_book();
  print_and_log(2, "# analyzing\n");
  bool finished = false;  // the position's analysis ran to the depth limit
  char line[command_line_size], word[command_line_size];
  for (;;) {
    if (!finished && pending_command_ready == 0 && !input_waiting()) {
      time_budget_ms = no_time_limit;
      max_search_depth = max_depth;
      search_mode = search_infinite;
      rebase_history();
      find_best_move();
      search_mode = search_idle;
      finished = !stop_search;
    }
    if (!take_pending_command(line) && !read_command_line(line)) break;
    if (!first_word(line, word, sizeof word)) continue;
    if (!std::strcmp(word, "exit")) {
      print_and_log(output_input_echo, "%s\n", line);
      break;
    }
    if (!std::strcmp(word, ".")) {
      print_analysis_status();
      continue;
    }
    if (!std::strcmp(word, "analyze")) print_and_log(output_input_echo, "%s\n", line);  // analysing already
    else xboard_command(line);
    finished = false;
  }
  time_budget_ms = no_time_limit;
  max_search_depth = max_depth;
  computer_side = colour_empty;
  // A book switched off during the analysis stays closed, and one that a
  // command opened during it is not opened twice.
  if (book_was_open && own_book_enabled && !book_stream) open_book();
  search_mode = search_idle;
}

void engine_move() {
  rebase_history();
  search_mode = search_normal;
  find_best_move();
  search_mode = search_idle;
  // A command read during the think that changes the game ("force",
  // "new", "setboard", "undo", ...) makes the search's move stale.
  if (pending_command_has(game_changing_words)) return;
  const packed_move best = pv_table[0][0];
  if (best == no_move) {
    computer_side = colour_empty;
    return;
  }
  char text[move_text_size];
  print_and_log(2, "move %s\n", format_move_text(best, text));
  apply_move(best);
  ++game_move_counter;
  report_game_result();
  ponder_now = 1;
}

void ponder() {
  const search_limits saved = current_limits;
  time_budget_ms = no_time_limit;
  max_search_depth = max_depth;
  search_mode = search_pondering;
  rebase_history();
  find_best_move();
  ponder_now = 0;
  if (ponder_time_received) {
    xboard_time_rule(ponder_time_cs);
    ponder_time_received = 0;
  } else {
    current_limits = saved;
  }
  search_mode = search_idle;
}

}  // namespace

void xboard_command(char* line) {
  char word[command_line_size];
  const char* rest = first_word(line, word, sizeof word);
  if (!rest) return;
  print_and_log(output_input_echo, "%s\n", line);
  int n;
  if (!std::strncmp(line, "usermove", 8)) {
    play_user_move(line + 8);
  } else if (!std::strcmp(word, "xboard") || !std::strcmp(word, "accepted") || !std::strcmp(word, "rejected") ||
             !std::strcmp(word, "draw") || !std::strcmp(word, "otim") || !std::strcmp(word, "random") ||
             !std::strcmp(word, "?") || !std::strcmp(word, "bk") || !std::strcmp(word, "name") ||
             !std::strcmp(word, "computer") || !std::strcmp(word, "ics") || !std::strcmp(word, "rating")) {
  } else if (!std::strcmp(word, "protover")) {
    print_features();
  } else if (!std::strcmp(word, "ping")) {
    answer_ping(rest, line);
  } else if (!std::strcmp(word, "new")) {
    set_up_position(start_position_fen);
    reset_learned_search_state();
    computer_side = side_not_to_move;
  } else if (!std::strcmp(word, "force")) {
    computer_side = colour_empty;
  } else if (!std::strcmp(word, "go")) {
    computer_side = side_to_move;
  } else if (!std::strcmp(word, "playother")) {
    computer_side = side_not_to_move;
  } else if (!std::strcmp(word, "setboard")) {
    // The text after the word's blank; a line without one does nothing.
    if (*rest) {
      const char* fen = rest;
      while (*fen == ' ' || *fen == '\t') ++fen;
      set_up_position(fen);
    }
  } else if (!std::strcmp(word, "undo")) {
    // Never past the position that was set up.
    if (game_ply > history_start_ply) undo_move();
    ply = 0;
  } else if (!std::strcmp(word, "remove")) {
    if (game_ply - 2 >= history_start_ply) {
      undo_move();
      undo_move();
    }
    ply = 0;
  } else if (!std::strcmp(word, "result")) {
    report_game_result();
    computer_side = colour_empty;
  } else if (!std::strcmp(word, ".")) {
    print_and_log(2, "stat01: 0 0 0 0 0 a1a1\n");
  } else if (!std::strcmp(word, "exit")) {
    computer_side = colour_empty;
  } else if (!std::strcmp(word, "edit")) {
    set_up_position_by_edit(read_input_line);
    // An edited position is never looked up in the book.
    book_available = 0;
  } else if (!std::strcmp(word, "white")) {
    give_move_to(colour_white);
  } else if (!std::strcmp(word, "black")) {
    give_move_to(colour_black);
  } else if (!std::strcmp(word, "hint")) {
    hint_search();
  } else if (!std::strcmp(word, "time")) {
    if (read_command_number(rest, &n)) xboard_time_rule(n);
  } else if (!std::strcmp(word, "level")) {
    int mps;
    const char* after;
    char base[64];
    float inc;
    if (read_clamped_int(rest, INT_MIN, INT_MAX, &mps, &after) && std::sscanf(after, " %63s %f", base, &inc) == 2) {
      moves_per_time_control = mps < 0 ? 0 : mps;
      // A negative or unreadable increment (nan) counts as none.
      increment_ms = !(inc > 0) ? 0 : inc > 3600.0f ? 3600000 : (int)(inc * 1000.0f);
    }
  } else if (!std::strcmp(word, "st")) {
    // A negative time counts as 0; from 33,555 seconds on it is no limit.
    if (read_command_number(rest, &n)) {
      time_budget_ms = n < 0 ? 0 : n > no_time_limit / 1000 ? no_time_limit : n * 1000;
      max_search_depth = max_depth;
    }
  } else if (!std::strcmp(word, "sd")) {
    if (read_command_number(rest, &n)) {
      max_search_depth = n > max_depth ? max_depth : n;
      time_budget_ms = no_time_limit;
    }
  } else if (!std::strcmp(word, "analyze")) {
    analyze();
  } else if (!std::strcmp(word, "post")) {
    post_thinking = 1;
  } else if (!std::strcmp(word, "nopost")) {
    post_thinking = 0;
  } else if (!std::strcmp(word, "hard")) {
    ponder_allowed = 1;
  } else if (!std::strcmp(word, "easy")) {
    ponder_allowed = 0;
  } else if (!std::strcmp(word, "egtpath")) {
    handle_egtpath(*rest == ' ' ? rest + 1 : rest);
  } else if (!std::strcmp(word, "option")) {
    handle_option(*rest == ' ' ? rest + 1 : rest);
  } else if (!std::strcmp(word, "quit")) {
    print_and_log(2, "# Bye\n");
    std::exit(0);
  } else if (is_bare_move(word)) {
    play_user_move(line);
  } else {
    print_and_log(2, "Error (unknown command): %s\n", word);
  }
}

void xboard_loop() {
  char line[command_line_size];
  for (;;) {
    std::fflush(stdout);
    const bool waiting = pending_command_ready > 0 || input_waiting();
    if (side_to_move == computer_side && !waiting) {
      engine_move();
      continue;
    }
    if (side_to_move != computer_side && ponder_allowed && ponder_now && !waiting) {
      ponder();
      continue;
    }
    if (!take_pending_command(line) && !read_command_line(line)) return;
    xboard_command(line);
  }
}
