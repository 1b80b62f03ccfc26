#include "front/uci_settings.h"

#include "board/fen.h"
#include "board/keys.h"
#include "egbb_bridge/bitbases.h"
#include "book/book.h"
#include "eval/activity.h"
#include "eval/material.h"
#include "eval/pesto.h"
#include "runtime/output.h"
#include "runtime/settings.h"
#include "nn/accumulator.h"
#include "nn/network.h"
#include "platform/build.h"
#include "search/tt.h"
#include "search/position_setup.h"
#include "search/table_setup.h"
#include "eval/evaluate.h"

uint8_t tables_ready;
uint8_t hash_tables_sized;
uint8_t book_settings_changed;
uint8_t bitbase_settings_changed;

void apply_pending_settings() {
  if (!tables_ready) {
    prepare_evaluation_state(network_file_or_builtin);
    // The board holds a position from now on, so that a refused "position
    // fen" keeps a real one rather than the empty arrays of program start.
    set_up_position(start_position_fen);
    // A bitbase directory that is there is loaded as at the start of the
    // other dialects (one named on the command line has raised the flag).
    if (bitbase_dir_present()) bitbase_settings_changed = 1;
    tables_ready = 1;
  }
  if (!hash_tables_sized) {
    prepare_hash_tables();
    print_and_log(output_protocol, "info string Hash resized: TT=%dMB ET=%dMB PT=%dMB\n", hash_size_mb, eval_cache_mb,
                  pawn_hash_mb);
    hash_tables_sized = 1;
  }
  if (book_settings_changed) {
    close_book();
    if (own_book_enabled) open_book();
    else print_and_log(output_protocol, "info string Book disabled\n");
    book_settings_changed = 0;
  }
  // The Android builds never load the library in this dialect.
  if (bitbase_settings_changed && build_has_uci_bitbases) {
    if (bitbases_loaded) unload_bitbases();
    bitbase_max_men = detect_bitbase_men();
    bitbases_loaded = load_bitbases((long long)bitbase_cache_mb * 1048576);
  }
  bitbase_settings_changed = 0;
}
