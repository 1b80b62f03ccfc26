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
#include "front/uci_settings.h"
#include "nn/network.h"
#include "platform/build.h"
#include "platform/platform.h"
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
  auto check = [](int v) { return v ? "true" : "false"; };
  print_and_log(2, "id name Velmora\n");
  print_and_log(2, "id author Corvin Mayle & Tobin Hask\n");
  print_and_log(2, "option name Hash type spin default %d min 8 max 1024\n", hash_size_mb);
  print_and_log(2, "option name Use NNUE type check default %s\n", check(use_nn));
  print_and_log(2, "option name Ponder type check default %s\n", check(uci_ponder));
  print_and_log(2, "option name MultiPV type spin default 1 min 1 max 64\n");
  print_and_log(2, "option name OwnBook type check default %s\n", check(own_book_enabled));
  print_and_log(2, "option name Book File type string default %s\n", book_path);
  if (build_has_uci_bitbases) {
    print_and_log(2, "option name EGBB Path type string default %s\n", bitbase_dir);
    print_and_log(2, "option name EGBB Cache Size type spin default %d min 4 max 1024\n", bitbase_cache_mb);
    print_and_log(2, "option name EGBB Load Mode type combo default LOAD_4MEN var LOAD_NONE var LOAD_4MEN var "
                     "SMART_LOAD var LOAD_5MEN\n");
  }
  print_and_log(2, "option name Move Overhead type spin default %d min 0 max 5000\n", move_overhead_ms);
  print_and_log(2, "option name UCI_LimitStrength type check default %s\n", check(uci_limit_strength));
  print_and_log(2, "option name UCI_Elo type spin default %d min 750 max 3200\n", uci_elo);
  print_and_log(2, "option name Elo Type type combo default FIDE var CCRL var FIDE\n");
  print_and_log(2, "option name Strength Mode type combo default Skill Level var Skill Level var Random Easy "
                   "Level\n");
  print_and_log(2, "option name Skill Level type spin default %d min 0 max 100\n", skill_level);
  print_and_log(2, "option name Random Easy Level type combo default Newcomer_750_999 var Random_Move var "
                   "Newcomer_750_999 var Beginner_1000_1199 var Weak_Player_Club_1200_1399 var "
                   "Average_Player_Club_1400_1699 var Strong_Player_Club_1700_1999 var Expert_2000_2199 var "
                   "Candidate_Master_2200_2299 var FIDE_Master_2300_2399 var International_Master_2400_2499 "
                   "var Grand_Master_2500_2699 var Super_Grand_Master_2700_2799 var Board_Legend_2882\n");
  print_and_log(2, "option name GUI Ucinewgame Command type check default true\n");
  print_and_log(2, "option name Clear Hash type button\n");
  print_and_log(2, "uciok\n");
}

void set_start_position() {
  board_from_start = set_up_position(start_position_fen) == 1;
}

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
int value_or_zero(char*& save) {
  return clamped_int_or_zero(strtok_r(nullptr, " ", &save), INT_MIN, INT_MAX);
}

void print_bestmove(bool infinite) {
  const packed_move best = pv_table[0][0];
  const packed_move ponder = pv_table[0][1];
  if (best == no_move) {
    print_direct("bestmove 0000\n");
    return;
  }
  char best_text[8];
  format_move_text(best);
  std::memcpy(best_text, move_text_buffer, sizeof best_text);
  if (ponder != no_move && (!infinite || pv_length[0] >= 2)) {
    format_move_text(ponder);
    print_direct("bestmove %s ponder %s\n", best_text, move_text_buffer);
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
  search_mode = 0;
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
  max_search_depth = 128;
  time_budget_ms = no_time_limit;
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

  if (uci_ponder && ponder_now) {
    saved_time_budget_ms = time_budget_ms;
    saved_max_depth = max_search_depth;
    time_budget_ms = no_time_limit;
    max_search_depth = 128;
    search_mode = 2;
    find_best_move();
    ponder_now = 0;
    // A ponderhit turned the search into a normal one: its move is played.
    const bool hit = search_mode == 1;
    finish_go();
    print_bestmove(false);
    if (hit && pv_table[0][0] != no_move) apply_move(pv_table[0][0]);
  } else if (go.infinite) {
    close_book();
    search_mode = 3;
    run_search();
    open_book();
    finish_go();
    print_bestmove(true);
  } else {
    search_mode = 1;
    run_search();
    finish_go();
    print_bestmove(false);
    if (pv_table[0][0] != no_move) apply_move(pv_table[0][0]);
  }
  ply = 0;
}

bool check_value(const char* v) { return !std::strcmp(v, "true") || !std::strcmp(v, "TRUE") || !std::strcmp(v, "True"); }

void handle_setoption(char* rest) {
  char* name = std::strstr(rest, "name ");
  if (!name) return;
  name += 5;
  char* value = std::strstr(name, " value ");
  if (!value) {
    if (!strcasecmp(name, "Clear Hash")) clear_hash_tables();
    return;
  }
  *value = '\0';
  value += 7;
  // Builds without bitbase options treat their names as unknown.
  if (!build_has_uci_bitbases && !strncasecmp(name, "EGBB ", 5)) return;
  if (!strcasecmp(name, "Hash")) {
    // Clamped to 8..1024 when the tables are sized.
    hash_size_mb = clamped_int_or_zero(value, INT_MIN, INT_MAX);
    hash_tables_sized = 0;
  } else if (!strcasecmp(name, "Clear Hash")) {
    clear_hash_tables();
  } else if (!strcasecmp(name, "OwnBook")) {
    own_book_enabled = check_value(value);
    book_settings_changed = 1;
  } else if (!strcasecmp(name, "Book File")) {
    set_path_setting(book_path, value);
    book_settings_changed = 1;
  } else if (!strcasecmp(name, "Use NNUE")) {
    set_use_nnue(check_value(value) ? 1 : 0);
  } else if (!strcasecmp(name, "Ponder")) {
    uci_ponder = check_value(value);
  } else if (!strcasecmp(name, "MultiPV")) {
    multipv_setting = clamped_int_or_zero(value, 1, 64);
  } else if (!strcasecmp(name, "EGBB Path")) {
    set_path_setting(bitbase_dir, value);
    bitbase_settings_changed = 1;
  } else if (!strcasecmp(name, "EGBB Cache Size")) {
    bitbase_cache_mb = clamped_int_or_zero(value, 4, 1024);
    bitbase_settings_changed = 1;
  } else if (!strcasecmp(name, "EGBB Load Mode")) {
    static const char* modes[] = {"LOAD_NONE", "LOAD_4MEN", "SMART_LOAD", "LOAD_5MEN"};
    for (int i = 0; i < 4; ++i)
      if (!strcasecmp(value, modes[i])) bitbase_load_mode = i;
    bitbase_settings_changed = 1;
  } else if (!strcasecmp(name, "Move Overhead")) {
    move_overhead_ms = clamped_int_or_zero(value, 0, 5000);
  } else if (!strcasecmp(name, "UCI_LimitStrength")) {
    uci_limit_strength = check_value(value);
    update_strength_limits();
  } else if (!strcasecmp(name, "UCI_Elo")) {
    uci_elo = clamped_int_or_zero(value, 750, 3200);
    update_strength_limits();
  } else if (!strcasecmp(name, "Elo Type")) {
    // A value that is neither of the two leaves the setting as it was.
    if (!strcasecmp(value, "FIDE") || !strcasecmp(value, "CCRL")) {
      elo_type_fide = !strcasecmp(value, "FIDE");
      update_strength_limits();
    }
  } else if (!strcasecmp(name, "Strength Mode")) {
    if (!strcasecmp(value, "Random Easy Level") || !strcasecmp(value, "Skill Level")) {
      strength_mode_random = !strcasecmp(value, "Random Easy Level");
      update_strength_limits();
    }
  } else if (!strcasecmp(name, "Skill Level")) {
    skill_level = clamped_int_or_zero(value, 0, 100);
    update_strength_limits();
  } else if (!strcasecmp(name, "Random Easy Level")) {
    // An unknown preset name leaves the preset as it was.
    for (int i = 0; i < random_easy_level_count; ++i)
      if (!strcasecmp(value, random_easy_level_names[i])) {
        random_easy_level = i + 1;
        level_elo = 0;
        update_strength_limits();
        break;
      }
  } else if (!strcasecmp(name, "GUI Ucinewgame Command")) {
    gui_sends_ucinewgame = check_value(value);
  }
}

}  // namespace

void parse_go_parameters(char* rest, go_parameters* out) {
  *out = {0, 0, -1, -1, 0, 0, -1, -1, -1};
  char* save = nullptr;
  for (char* w = strtok_r(rest, " ", &save); w; w = strtok_r(nullptr, " ", &save)) {
    if (!std::strcmp(w, "infinite")) out->infinite = 1;
    else if (!std::strcmp(w, "ponder")) out->ponder = 1;
    else if (!std::strcmp(w, "wtime")) out->wtime = value_or_zero(save);
    else if (!std::strcmp(w, "btime")) out->btime = value_or_zero(save);
    else if (!std::strcmp(w, "winc")) out->winc = value_or_zero(save);
    else if (!std::strcmp(w, "binc")) out->binc = value_or_zero(save);
    else if (!std::strcmp(w, "movestogo")) out->movestogo = value_or_zero(save);
    else if (!std::strcmp(w, "movetime")) out->movetime = value_or_zero(save);
    else if (!std::strcmp(w, "depth")) out->depth = value_or_zero(save);
  }
}

void set_go_limits(const go_parameters& go, int side) {
  if (go.movetime > 0) {
    time_budget_ms = go.movetime;
    max_search_depth = 128;
  } else if (go.depth > 0) {
    max_search_depth = go.depth < 128 ? go.depth : 128;
    time_budget_ms = no_time_limit;
  } else if (go.wtime > 0 || go.btime > 0) {
    const int own = side == 1 ? go.wtime : go.btime;
    const int increment = side == 1 ? go.winc : go.binc;
    // In 64 bits: any "movestogo" up to the largest 32-bit value divides.
    const long long moves = go.movestogo > 0 ? go.movestogo : 20;
    const long long divisor = moves >= 3 ? moves + 1 : moves + 2;
    long long budget = (long long)own / divisor + increment;
    // Never plan more than the clock holds: keep the move overhead and a
    // margin of a twentieth of the time left (at least 5 ms) in hand.
    if (own > 0) {
      long long margin = own / 20;
      if (margin < 5) margin = 5;
      const long long cap = (long long)own - move_overhead_ms - margin;
      if (budget > cap) budget = cap;
    }
    if (budget < 1) budget = 1;
    if (budget > no_time_limit) budget = no_time_limit;
    time_budget_ms = (int)budget;
    max_search_depth = 128;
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
    search_mode = 0;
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
