#include "front/uci.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <strings.h>

#include "board/fen.h"
#include "board/makemove.h"
#include "board/movegen.h"
#include "board/movetext.h"
#include "book/book.h"
#include "eval/evaluate.h"
#include "runtime/numbers.h"
#include "runtime/output.h"
#include "front/reader.h"
#include "runtime/settings.h"
#include "front/uci_options.h"
#include "front/uci_settings.h"
#include "nn/network.h"
#include "platform/platform.h"
#include "search/time_plan.h"
#include "search/driver.h"
#include "search/multipv.h"
#include "search/ordering.h"
#include "search/strength.h"
#include "search/tt.h"
#include "search/position_setup.h"

uint8_t incremental_position;
uint8_t position_set;

namespace {

constexpr int fen_buffer_size = 1008;
uint32_t go_commands_taken;  // "go" lines the loop has started on
// The board holds the start position and the moves played on it since; only
// such a game can be extended by a later "position startpos moves ...".
bool board_from_start;

void print_options() {
  print_and_log(2, "id name Velmora\n");
  print_and_log(2, "id author Corvin Mayle & Tobin Hask\n");
  print_uci_options();
  print_and_log(2, "uciok\n");
}

void set_start_position() { board_from_start = set_up_position(start_position_fen) == 1; }

// From-square, to-square and promotion letter of a move word, without
// looking at the board; 0 when the word is not a move text.
bool word_squares(const char* w, int* from, int* to, char* promotion) {
  if (!(w[0] >= 'a' && w[0] <= 'h' && w[1] >= '1' && w[1] <= '8' && w[2] >= 'a' && w[2] <= 'h' && w[3] >= '1' &&
        w[3] <= '8'))
    return false;
  *from = (w[0] - 'a') + 8 * (8 - (w[1] - '0'));
  *to = (w[2] - 'a') + 8 * (8 - (w[3] - '0'));
  *promotion = w[4];
  return true;
}

// The kept game's moves are exactly the first words of the new list.
bool list_extends_game(char* const* words, int count) {
  if (!board_from_start || history_ply_offset != 0 || history_start_ply != 0 || count < game_ply) return false;
  for (int i = 0; i < game_ply; ++i) {
    int from, to;
    char promotion;
    if (!word_squares(words[i], &from, &to, &promotion)) return false;
    const packed_move m = undo_stack[i].move;
    if (move_from(m) != from || move_to(m) != to) return false;
    if (move_flags(m) & move_promotion) {
      const char letters[] = "?nbrq";
      const int piece = move_promotion_piece(m);
      const char want = letters[piece >= 1 && piece <= 4 ? piece : 4];
      char got = promotion >= 'A' && promotion <= 'Z' ? (char)(promotion - 'A' + 'a') : promotion;
      if (got != 'n' && got != 'b' && got != 'r') got = 'q';
      if (got != want) return false;
    }
  }
  return true;
}

void play_move_words(char* const* words, int first, int count) {
  for (int i = first; i < count; ++i) {
    rebase_history();
    const int index = parse_move_text(words[i]);
    if (index >= 0) apply_move(move_stack[index].move);
  }
}

void handle_position(char* rest) {
  apply_pending_settings();
  const bool incremental = incremental_position && !uci_ponder && gui_sends_ucinewgame;
  char* save = nullptr;
  char* word = strtok_r(rest, " ", &save);
  if (!word) {
    incremental_position = 1;
    return;
  }
  static char* words[input_line_size / 2];
  int count = 0;
  if (!std::strcmp(word, "startpos")) {
    word = strtok_r(nullptr, " ", &save);
    const bool has_moves = word && !std::strcmp(word, "moves");
    if (has_moves)
      while ((word = strtok_r(nullptr, " ", &save)) && count < (int)(sizeof words / sizeof words[0]))
        words[count++] = word;
    if (incremental && list_extends_game(words, count)) {
      play_move_words(words, game_ply, count);
    } else {
      set_start_position();
      play_move_words(words, 0, count);
    }
    if (has_moves) position_set = 1;
  } else if (!std::strcmp(word, "fen")) {
    char fen[fen_buffer_size];
    size_t used = 0;
    bool full = false;
    fen[0] = '\0';
    // The text is cut at the first field that no longer fits.
    while ((word = strtok_r(nullptr, " ", &save)) && std::strcmp(word, "moves")) {
      const size_t n = std::strlen(word);
      if (full || used + n + 1 >= sizeof fen) {
        full = true;
      } else {
        std::memcpy(fen + used, word, n);
        used += n;
        fen[used++] = ' ';
        fen[used] = '\0';
      }
    }
    if (word)
      while ((word = strtok_r(nullptr, " ", &save)) && count < (int)(sizeof words / sizeof words[0]))
        words[count++] = word;
    if (set_up_position(fen)) {
      board_from_start = false;
      play_move_words(words, 0, count);
    }
    position_set = 1;
  }
  incremental_position = 1;
}

// The number after a "go" word, held to 32 bits; 0 when it is missing or no
// number.
int value_or_zero(char*& save) { return clamped_int_or_zero(strtok_r(nullptr, " ", &save), INT_MIN, INT_MAX); }
// The same for a word whose presence counts: given is set.
int given_value(char*& save, bool* given) {
  *given = true;
  return value_or_zero(save);
}

void print_bestmove(bool infinite) {
  const packed_move best = pv_table[0][0];
  const packed_move ponder = pv_table[0][1];
  if (best == no_move) {
    print_direct("bestmove 0000\n");
    return;
  }
  char best_text[move_text_size], ponder_text[move_text_size];
  format_move_text(best, best_text);
  if (ponder != no_move && (!infinite || pv_length[0] >= 2)) {
    print_direct("bestmove %s ponder %s\n", best_text, format_move_text(ponder, ponder_text));
  } else {
    print_direct("bestmove %s\n", best_text);
  }
}

// A stop or ponderhit request raised before this "go" was queued belongs to
// an earlier search.
void drop_stale_requests() {
  if (stop_request && stop_request_serial < go_commands_taken) stop_request = 0;
  if (ponderhit_request && ponderhit_request_serial < go_commands_taken) ponderhit_request = 0;
}

// Clears the stop and ponderhit requests meant for the searches started so
// far. A request raised after a later "go" was queued belongs to that search
// and is kept (cleared first and raised again, so that a request the reader
// raises meanwhile is not lost).
void clear_requests_up_to_now() {
  stop_request = 0;
  if (stop_request_serial > go_commands_taken) stop_request = 1;
  ponderhit_request = 0;
  if (ponderhit_request_serial > go_commands_taken) ponderhit_request = 1;
}

// The search is over: from here the reader treats the engine as idle, so an
// "isready" or "stop" the interface sends once it has read the answer is
// handled as one sent between searches.
void finish_go() {
  search_mode = search_idle;
  clear_requests_up_to_now();
  go_commands_done.fetch_add(1);
}

// The search of a normal or infinite "go": the MultiPV driver when two or
// more lines are wanted, else the single-line driver.
void run_search() {
  if (multipv_setting < 2) {
    find_best_move();
  } else {
    multipv_iterate();
    settle_multipv_answer();
  }
}

void handle_go(char* rest) {
  ++go_commands_taken;
  ponder_now = 0;
  apply_pending_settings();
  max_search_depth = max_depth;
  time_budget_ms = no_time_limit;
  current_limits.fixed_time = 0;
  if (!position_set) {
    set_start_position();
    position_set = 1;
  }
  go_parameters go;
  parse_go_parameters(rest, &go);
  ponder_now = go.ponder;
  rebase_history();
  drop_stale_requests();

  if (!go.infinite) set_go_limits(go, side_to_move);
  // "nodes" holds beside the other limits; "infinite" searches until "stop".
  current_limits.node_limit = !go.infinite && go.nodes > 0 ? (uint64_t)go.nodes : 0;

  if (uci_ponder && ponder_now) {
    ponder_limits = current_limits;
    time_budget_ms = no_time_limit;
    max_search_depth = max_depth;
    search_mode = search_pondering;
    find_best_move();
    ponder_now = 0;
    // A ponderhit turned the search into a normal one: its move is played.
    const bool hit = search_mode == search_normal;
    finish_go();
    print_bestmove(false);
    if (hit && pv_table[0][0] != no_move) apply_move(pv_table[0][0]);
  } else if (go.infinite) {
    // The file is given back during the analysis and opened again after it
    // only when it was open: a book that is off stays off.
    const bool book_was_open = book_stream != nullptr;
    close_book();
    search_mode = search_infinite;
    run_search();
    if (book_was_open) open_book();
    finish_go();
    print_bestmove(true);
  } else {
    search_mode = search_normal;
    run_search();
    finish_go();
    print_bestmove(false);
    if (pv_table[0][0] != no_move) apply_move(pv_table[0][0]);
  }
  ply = 0;
}

void handle_setoption(char* rest) {
  char* name = std::strstr(rest, "name ");
  if (!name) return;
  name += 5;
  char* value = std::strstr(name, " value ");
  if (value) {
    *value = '\0';
    value += 7;
  }
  set_uci_option(name, value);
}

}  // namespace

void parse_go_parameters(char* rest, go_parameters* out) {
  *out = go_parameters{};
  char* save = nullptr;
  for (char* w = strtok_r(rest, " ", &save); w; w = strtok_r(nullptr, " ", &save)) {
    if (!std::strcmp(w, "infinite")) out->infinite = 1;
    else if (!std::strcmp(w, "ponder")) out->ponder = 1;
    else if (!std::strcmp(w, "wtime")) out->wtime = given_value(save, &out->wtime_given);
    else if (!std::strcmp(w, "btime")) out->btime = given_value(save, &out->btime_given);
    else if (!std::strcmp(w, "winc")) out->winc = value_or_zero(save);
    else if (!std::strcmp(w, "binc")) out->binc = value_or_zero(save);
    else if (!std::strcmp(w, "movestogo")) out->movestogo = value_or_zero(save);
    else if (!std::strcmp(w, "movetime")) out->movetime = given_value(save, &out->movetime_given);
    else if (!std::strcmp(w, "depth")) out->depth = given_value(save, &out->depth_given);
    else if (!std::strcmp(w, "nodes")) out->nodes = value_or_zero(save);
  }
}

void set_go_limits(const go_parameters& go, int side) {
  const bool white = side == colour_white;
  const int own = white ? go.wtime : go.btime;
  const bool own_given = white ? go.wtime_given : go.btime_given;
  current_limits.fixed_time = 0;
  if (go.movetime_given || go.depth_given || go.wtime_given || go.btime_given) max_search_depth = max_depth;
  if (go.movetime_given && go.movetime > 0) {
    time_budget_ms = go.movetime;
    current_limits.fixed_time = 1;
  } else if (go.movetime_given || (!go.depth_given && own_given && own <= 0)) {
    // No time left to search with: the least search answers at once.
    time_budget_ms = 1;
    max_search_depth = 1;
  } else if (go.depth_given) {
    max_search_depth = go.depth < 1 ? 1 : go.depth < max_depth ? go.depth : max_depth;
    time_budget_ms = no_time_limit;
  } else if (go.wtime_given || go.btime_given) {
    time_budget_ms = uci_clock_budget(own, white ? go.winc : go.binc, go.movestogo);
  }
}

void uci_command(char* line) {
  // Trailing spaces, carriage returns and line feeds go; tabs stay.
  size_t n = std::strlen(line);
  while (n > 0 && (line[n - 1] == ' ' || line[n - 1] == '\r' || line[n - 1] == '\n')) line[--n] = '\0';
  print_and_log(output_input_echo, "%s\n", line);
  char* p = line;
  while (*p == ' ') ++p;
  if (!*p) return;
  char* rest = std::strchr(p, ' ');
  if (rest) *rest++ = '\0';
  else rest = p + std::strlen(p);

  if (!std::strcmp(p, "isready")) {
    apply_pending_settings();
    print_and_log(2, "readyok\n");
  } else if (!std::strcmp(p, "ucinewgame")) {
    incremental_position = 0;
    position_set = 0;
    book_miss_count = 0;
    clear_hash_tables();
    reset_learned_search_state();
    search_counter = 0;
    // A new game at a preset draws a new Elo from its range.
    if (strength_mode_random) {
      level_elo = 0;
      update_strength_limits();
    }
  } else if (!std::strcmp(p, "position")) {
    handle_position(rest);
  } else if (!std::strcmp(p, "go")) {
    handle_go(rest);
  } else if (!std::strcmp(p, "stop")) {
    search_mode = search_idle;
    clear_requests_up_to_now();
  } else if (!std::strcmp(p, "setoption")) {
    handle_setoption(rest);
  }
}

void uci_loop() {
  std::setvbuf(stdout, nullptr, _IONBF, 0);
  std::srand((unsigned)((uint32_t)std::time(nullptr) ^ (uint32_t)(now_ms() << 7)));
  start_input_reader();
  print_options();
  static char line[input_line_size];
  for (;;) {
    next_input_line(line);
    uci_command(line);
  }
}
