#include "front/xboard_poll.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "board/movetext.h"
#include "front/command_input.h"
#include "platform/platform.h"
#include "runtime/output.h"
#include "search/driver.h"
#include "search/polling.h"

char pending_command[pending_command_slots][256];
int pending_command_ready;
static int pending_first;
int ponder_time_received;
int ponder_time_cs;

// First word of a line, compared whole.
static bool first_word_is(const char* line, const char* word) {
  while (*line == ' ' || *line == '\t') ++line;
  const size_t n = std::strlen(word);
  return std::strncmp(line, word, n) == 0 &&
         (line[n] == '\0' || line[n] == ' ' || line[n] == '\t' || line[n] == '\n' || line[n] == '\r');
}

// Lines are kept in order; when the queue is full the oldest is given up,
// which no interface comes near (it waits for the engine's move, and an
// analysis takes each line up at once).
static void keep_pending(const char* line) {
  if (pending_command_ready == pending_command_slots) {
    pending_first = (pending_first + 1) % pending_command_slots;
    --pending_command_ready;
  }
  const int slot = (pending_first + pending_command_ready) % pending_command_slots;
  std::snprintf(pending_command[slot], sizeof pending_command[slot], "%s", line);
  ++pending_command_ready;
}

const char* const game_changing_words[] = {"force",  "result", "new",   "setboard", "undo",
                                           "remove", "edit",   "white", "black",    nullptr};

static bool game_changing_command(const char* line) {
  for (const char* const* w = game_changing_words; *w; ++w)
    if (first_word_is(line, *w)) return true;
  return false;
}

int take_pending_command(char* out) {
  if (pending_command_ready == 0) return 0;
  std::memcpy(out, pending_command[pending_first], sizeof pending_command[0]);
  pending_first = (pending_first + 1) % pending_command_slots;
  --pending_command_ready;
  return 1;
}

int pending_command_has(const char* const* words) {
  for (int i = 0; i < pending_command_ready; ++i) {
    const char* line = pending_command[(pending_first + i) % pending_command_slots];
    for (const char* const* w = words; *w; ++w)
      if (first_word_is(line, *w)) return 1;
  }
  return 0;
}

void poll_xboard_input() {
  char line[command_line_size];
  const bool waiting = input_waiting() != 0;
  const bool have_line = waiting && read_command_line(line) > 0;
  // End of input: a ponder or an analysis has no limit of its own and
  // nobody is left to stop it, so it ends here; the loop then sees the
  // end of input and returns. A think ends by its own limits.
  if (waiting && !have_line && (search_mode == search_pondering || search_mode == search_infinite)) {
    stop_search = 1;
    return;
  }
  if (search_mode == search_normal) {
    if (have_line) {
      print_and_log(output_input_echo, "%s\n", line);
      if (first_word_is(line, "quit")) {
        print_and_log(2, "# Quitting during think\n");
        std::exit(0);
      }
      if (first_word_is(line, "?")) {
        stop_search = 1;
      } else {
        keep_pending(line);
        // A command that changes the game ends the think: the loop then
        // drops the search's move instead of playing it on another game.
        if (game_changing_command(line)) stop_search = 1;
      }
    }
    search_clock_test();
  } else if (search_mode == search_pondering) {
    if (!have_line) return;
    print_and_log(output_input_echo, "%s\n", line);
    if (first_word_is(line, "quit")) {
      print_and_log(2, "# Quitting during ponder\n");
      std::exit(0);
    }
    if (first_word_is(line, "time")) {
      if (read_command_number(std::strstr(line, "time") + 4, &ponder_time_cs)) ponder_time_received = 1;
    } else if (!first_word_is(line, "otim")) {
      keep_pending(line);
      stop_search = 1;
    }
  } else if (search_mode == search_infinite) {
    if (!have_line) return;
    // "." is answered at once; every other line ends the pass for the
    // analysis loop, which handles it and analyses on ("exit" ends it).
    if (first_word_is(line, ".")) {
      print_analysis_status();
    } else {
      keep_pending(line);
      stop_search = 1;
    }
  }
}

void print_analysis_status() {
  char text[move_text_size];
  format_move_text(current_root_move, text);
  print_direct("stat01: %u %llu %d %d %d %s\n", ((uint32_t)now_ms() - search_start_ms) / 10,
               (unsigned long long)node_count, iteration_depth, root_moves_left, root_move_count, text);
}
