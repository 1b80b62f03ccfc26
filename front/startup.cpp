#include "front/startup.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "board/fen.h"
#include "board/keys.h"
#include "egbb_bridge/bitbases.h"
#include "book/book.h"
#include "eval/activity.h"
#include "eval/material.h"
#include "eval/pesto.h"
#include "front/console.h"
#include "front/game.h"
#include "runtime/numbers.h"
#include "runtime/output.h"
#include "runtime/settings.h"
#include "front/uci.h"
#include "front/uci_settings.h"
#include "front/xboard.h"
#include "nn/accumulator.h"
#include "nn/network.h"
#include "platform/build.h"
#include "platform/platform.h"
#include "search/driver.h"
#include "search/tt.h"
#include "search/position_setup.h"
#include "search/table_setup.h"
#include "front/uci_poll.h"
#include "front/xboard_poll.h"
#include "search/polling.h"
#include "eval/evaluate.h"

static const char banner[] = "Velmora %s Winboard/Uci Chess Engine (Based in Ostrel).\n";
static const char authorship[] = "by Corvin Mayle & Tobin Hask\n";

void parse_command_line(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const char* w = argv[i];
    const bool has_value = i + 1 < argc;
    if (!std::strcmp(w, "hash") || !std::strcmp(w, "--hash")) {
      // Clamped to 8..1024 when the tables are sized.
      if (has_value) hash_size_mb = clamped_int_or_zero(argv[++i], INT_MIN, INT_MAX);
    } else if (!std::strcmp(w, "book_file") || !std::strcmp(w, "--book-file")) {
      if (has_value) set_path_setting(book_path, argv[++i]);
    } else if (!std::strcmp(w, "egbb_path") || !std::strcmp(w, "--egbb-path")) {
      // The UCI dialect loads the directory at its first preparation, as the
      // other dialects do at their start.
      if (has_value) {
        set_path_setting(bitbase_dir, argv[++i]);
        bitbase_settings_changed = 1;
      }
    } else if (!std::strcmp(w, "move_overhead") || !std::strcmp(w, "--move-overhead")) {
      if (has_value) move_overhead_ms = clamped_int_or_zero(argv[++i], 0, 5000);
    } else if (!std::strcmp(w, "log") || !std::strcmp(w, "--log")) {
      log_enabled = 1;
    } else if (!std::strcmp(w, "own_book") || !std::strcmp(w, "--own-book")) {
      own_book_enabled = 1;
      book_settings_changed = 1;  // UCI opens it at its first preparation
    } else if (!std::strcmp(w, "use_nn") || !std::strcmp(w, "--nnue")) {
      use_nn = 1;
      print_direct("VELMORA NN eval will be used\n");
    } else if (!std::strcmp(w, "no_nn") || !std::strcmp(w, "--no-nnue") || !std::strcmp(w, "--hce")) {
      use_nn = 0;
      print_direct("VELMORA HCE eval will be used\n");
    }
  }
  if (log_enabled) log_file = std::fopen(build_android_arm64 ? "/sdcard/velmora.log" : "velmora.log", "w");
}

static void print_hash_sizes(const char* prefix) {
  print_direct("%sTable Hash Size %d Mb.\n", prefix, hash_size_mb);
  print_direct("%sEval Hash Size %d Mb.\n", prefix, eval_cache_mb);
  print_direct("%sPawn Hash Size %d Mb.\n", prefix, pawn_hash_mb);
}

void start_console() {
  std::setvbuf(stdout, nullptr, _IONBF, 0);
  print_direct(banner, "8.0");
  print_direct("%s", authorship);
  prepare_engine_tables(network_file_or_builtin);
  print_hash_sizes("");
  print_direct(use_nn ? "Velmora use NN eval.\n" : "Velmora use HCE eval.\n");
  if (own_book_enabled) {
    print_direct("Velmora use Opening Book.\n");
    print_direct("Opening Book path: %s\n", book_path);
    open_book();
  } else {
    print_direct("No Opening Book.\n");
  }
  print_direct("Egbb Path: %s\n", bitbase_dir);
  bitbase_max_men = detect_bitbase_men();
  bitbases_loaded = load_bitbases((long long)bitbase_cache_mb * 1048576);
  print_direct("\"help\" displays a list of commands.\n\n");
  set_up_position(start_position_fen);
  time_budget_ms = 2000;
  max_search_depth = max_depth;
  post_thinking = 1;
}

void start_xboard() {
  std::setvbuf(stdout, nullptr, _IONBF, 0);
  print_and_log(2, "\n");
  print_and_log(2, "feature done=0\n");
  print_direct(banner, "8.0");
  print_direct("%s", authorship);
  // The hash sizes are reported before the network's loading message.
  prepare_hash_tables();
  print_hash_sizes("# ");
  prepare_evaluation_state(network_file_or_builtin);
  if (own_book_enabled) open_book();
  else print_direct("# No Opening Book.\n");
  // The aarch64 Android build binds the library only on "egtpath" or the
  // "EGBB_Path" option.
  if (!build_android_arm64) {
    bitbase_max_men = detect_bitbase_men();
    bitbases_loaded = load_bitbases((long long)bitbase_cache_mb * 1048576);
  }
  // The interface sends "new" or "setboard"; until then the board holds the
  // start position rather than the empty arrays of program start, so that a
  // refused "setboard" or an early "usermove" meets a real position.
  set_up_position(start_position_fen);
  side_to_move = 1;
  side_not_to_move = 0;
  computer_side = 6;
  ponder_now = 0;
  xboard_reset_time_control();
}

void release_resources() {
  if (bitbases_loaded) unload_bitbases();
  close_book();
  free_hash_tables();
  free_accumulator_stack();
}

void install_dialect_polls() {
  dialect_input_poll[0] = poll_console_input;
  dialect_input_poll[1] = poll_xboard_input;
  dialect_input_poll[2] = poll_uci_input;
}

void choose_front_end() {
  install_dialect_polls();
  // Lines of at most 63 characters: the rest of a longer line is read as
  // the next line.
  char line[64];
  for (;;) {
    if (read_input_line(line, sizeof line) <= 0) return;
    char word[64] = {};
    std::sscanf(line, "%63s", word);
    print_and_log(output_input_echo, "%s\n", word);
    if (!std::strcmp(word, "uci")) {
      protocol_mode = protocol_uci;
      uci_loop();
    } else if (!std::strcmp(word, "xboard")) {
      protocol_mode = protocol_xboard;
      start_xboard();
      xboard_loop();
      release_resources();
      return;
    } else if (!std::strcmp(word, "console")) {
      protocol_mode = protocol_console;
      start_console();
      console_loop();
      release_resources();
      return;
    } else if (!std::strcmp(word, "quit")) {
      print_direct("Bye!\n");
      release_resources();
      return;
    }
  }
}
