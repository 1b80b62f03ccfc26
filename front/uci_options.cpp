/*
 * Turns a "setoption" name and value into a changed setting, and prints the same table as the
 * answer to "uci". set_uci_option looks the name up, converts the text according to the option's
 * type and calls the entry's setter with both text and number. Some setters take effect at once,
 * such as those for strength and the hash clearing. Those for the hash size, the book and the
 * bitbases only store the value and mark it as pending; apply_pending_settings does the slow work
 * at the next "isready", "position" or "go".
 */
#include "front/uci_options.h"

#include <climits>
#include <cstdio>
#include <cstring>
#include <strings.h>

#include "eval/evaluate.h"
#include "front/uci_settings.h"
#include "platform/build.h"
#include "runtime/numbers.h"
#include "runtime/output.h"
#include "runtime/settings.h"
#include "search/strength.h"
#include "search/tt.h"

namespace {

// The order matters: the index of the matching name is stored as bitbase_load_mode, so "LOAD_4MEN"
// gives 1. In the two lists below, index 1 is the choice the setters test for.
const char* const load_modes[] = {"LOAD_NONE", "LOAD_4MEN", "SMART_LOAD", "LOAD_5MEN"};
const char* const elo_types[] = {"CCRL", "FIDE"};
const char* const strength_modes[] = {"Skill Level", "Random Easy Level"};

// Only these three spellings switch an option on; any other text, "1" and "on" included, switches
// it off.
bool check_value(const char* v) {
  return !std::strcmp(v, "true") || !std::strcmp(v, "TRUE") || !std::strcmp(v, "True");
}

// Reads the text itself and ignores the number already held to the table's range, so 4096 is
// stored as 4096 until the sizing.
void set_hash(const char* text, int) {
  // Clamped to 8..1024 when the tables are sized.
  hash_size_mb = clamped_int_or_zero(text, INT_MIN, INT_MAX);
  // Lowering the flag defers the resize, so several changes before the next "isready" cost one
  // allocation.
  hash_tables_sized = 0;
}
void set_nnue(const char*, int on) { set_use_nnue(on); }
void set_ponder(const char*, int on) { uci_ponder = on; }
void set_multipv(const char*, int n) { multipv_setting = n; }
void set_own_book(const char*, int on) {
  own_book_enabled = on;
  // Needed for switching off as well: the pending step closes the open book first and reopens it
  // only when own_book_enabled is set.
  book_settings_changed = 1;
}
void set_book_file(const char* text, int) {
  set_path_setting(book_path, text);
  book_settings_changed = 1;
}
void set_egbb_path(const char* text, int) {
  set_path_setting(bitbase_dir, text);
  bitbase_settings_changed = 1;
}
void set_egbb_cache(const char*, int n) {
  bitbase_cache_mb = n;
  bitbase_settings_changed = 1;
}
// An unknown mode keeps the mode but still reloads the bitbases.
void set_egbb_load_mode(const char*, int mode) {
  if (mode >= 0) bitbase_load_mode = mode;
  bitbase_settings_changed = 1;
}
void set_move_overhead(const char*, int n) { move_overhead_ms = n; }
void set_limit_strength(const char*, int on) {
  // The setting is stored before the call because update_strength_limits takes no argument and can
  // only work from the stored values. The other strength setters keep the same order.
  uci_limit_strength = on;
  update_strength_limits();
}
void set_elo(const char*, int n) {
  uci_elo = n;
  update_strength_limits();
}
// For the strength combos, a value that is none of theirs counts as the
// first choice ("CCRL", "Skill Level"); the limits follow at once.
void set_elo_type(const char*, int type) {
  elo_type_fide = type == 1;
  update_strength_limits();
}
void set_strength_mode(const char*, int mode) {
  strength_mode_random = mode == 1;
  update_strength_limits();
}
void set_skill(const char*, int n) {
  skill_level = n;
  update_strength_limits();
}
// An unknown preset counts as "Newcomer_750_999" (index 2).
void set_easy_level(const char*, int level) {
  // The stored preset counts from 1 while the combo index counts from 0: the first name gives 1,
  // and an unknown one (-1) gives 2.
  random_easy_level = level >= 0 ? level + 1 : 2;
  // Drops the Elo drawn for the previous preset, as "ucinewgame" does, before the limits are
  // worked out again.
  level_elo = 0;
  update_strength_limits();
}
// While this is off, handle_position never extends the kept game but sets up each position afresh.
void set_gui_sends_ucinewgame(const char*, int on) { gui_sends_ucinewgame = on; }
void clear_hash(const char*, int) { clear_hash_tables(); }

}  // namespace

// Entries are listed in this order. A spin, check or string entry without a fixed default needs
// its number or text pointer, which the listing reads instead; a combo must have a fixed default,
// as it has no such fallback. A fixed default stays the same whatever the setting holds.
const uci_option uci_options[] = {
    {"Hash", option_spin, nullptr, &hash_size_mb, nullptr, 8, 1024, nullptr, 0, set_hash, "Hash_Size"},
    {"Use NNUE", option_check, nullptr, &use_nn, nullptr, 0, 0, nullptr, 0, set_nnue, "Use_NNUE"},
    {"Ponder", option_check, nullptr, &uci_ponder, nullptr, 0, 0, nullptr, 0, set_ponder, nullptr},
    {"MultiPV", option_spin, "1", nullptr, nullptr, 1, 64, nullptr, 0, set_multipv, nullptr},
    {"OwnBook", option_check, nullptr, &own_book_enabled, nullptr, 0, 0, nullptr, 0, set_own_book, "OwnBook"},
    {"Book File", option_string, nullptr, nullptr, book_path, 0, 0, nullptr, 0, set_book_file, "Book_File"},
    {"EGBB Path", option_string, nullptr, nullptr, bitbase_dir, 0, 0, nullptr, 0, set_egbb_path, "EGBB_Path"},
    {"EGBB Cache Size", option_spin, nullptr, &bitbase_cache_mb, nullptr, 4, 1024, nullptr, 0, set_egbb_cache, nullptr},
    {"EGBB Load Mode", option_combo, "LOAD_4MEN", nullptr, nullptr, 0, 0, load_modes, 4, set_egbb_load_mode, nullptr},
    {"Move Overhead", option_spin, nullptr, &move_overhead_ms, nullptr, 0, 5000, nullptr, 0, set_move_overhead,
     "Move_Overhead"},
    {"UCI_LimitStrength", option_check, nullptr, &uci_limit_strength, nullptr, 0, 0, nullptr, 0, set_limit_strength,
     nullptr},
    {"UCI_Elo", option_spin, nullptr, &uci_elo, nullptr, 750, 3200, nullptr, 0, set_elo, nullptr},
    {"Elo Type", option_combo, "FIDE", nullptr, nullptr, 0, 0, elo_types, 2, set_elo_type, nullptr},
    {"Strength Mode", option_combo, "Skill Level", nullptr, nullptr, 0, 0, strength_modes, 2, set_strength_mode,
     nullptr},
    {"Skill Level", option_spin, nullptr, &skill_level, nullptr, 0, 100, nullptr, 0, set_skill, nullptr},
    {"Random Easy Level", option_combo, "Newcomer_750_999", nullptr, nullptr, 0, 0, random_easy_level_names,
     random_easy_level_count, set_easy_level, nullptr},
    {"GUI Ucinewgame Command", option_check, "true", nullptr, nullptr, 0, 0, nullptr, 0, set_gui_sends_ucinewgame,
     nullptr},
    {"Clear Hash", option_button, nullptr, nullptr, nullptr, 0, 0, nullptr, 0, clear_hash, "Clear_Hash"},
};
const int uci_option_count = sizeof uci_options / sizeof uci_options[0];

// The Android builds offer no bitbase options in UCI: there the three
// names are unknown (xboard keeps its "EGBB_Path").
static bool offered_in_uci(const uci_option& o) {
  // Entries are recognised by their setter, not their name, so a further bitbase option has to be
  // added to this test. Listing and lookup both use it, so a hidden option can't be set either.
  return build_has_uci_bitbases ||
         (o.apply != set_egbb_path && o.apply != set_egbb_cache && o.apply != set_egbb_load_mode);
}

const uci_option* find_uci_option(const char* name) {
  for (const uci_option& o : uci_options)
    if (!strcasecmp(name, o.name) && offered_in_uci(o)) return &o;
  return nullptr;
}

const uci_option* find_xboard_option(const char* name) {
  // The null test comes first because strcmp must not be given a null pointer.
  for (const uci_option& o : uci_options)
    if (o.xboard_name && !std::strcmp(name, o.xboard_name)) return &o;
  return nullptr;
}

void print_uci_options() {
  for (const uci_option& o : uci_options) {
    if (!offered_in_uci(o)) continue;
    // One line per call, as the log records it.
    char line[1024];
    // used is the offset of the terminating zero, where the next piece continues: "option name
    // Hash type " gives 22.
    int used = std::snprintf(line, sizeof line, "option name %s type ", o.name);
    const size_t room = sizeof line;
    switch (o.type) {
      case option_spin:
        // MultiPV, for example, ends up as "option name MultiPV type spin default 1 min 1 max 64".
        if (o.fixed_default) used += std::snprintf(line + used, room - used, "spin default %s", o.fixed_default);
        else used += std::snprintf(line + used, room - used, "spin default %d", *o.number);
        used += std::snprintf(line + used, room - used, " min %d max %d", o.min, o.max);
        break;
      case option_check:
        used += std::snprintf(line + used, room - used, "check default %s",
                              o.fixed_default ? o.fixed_default
                              : *o.number     ? "true"
                                              : "false");
        break;
      case option_string:
        used +=
            std::snprintf(line + used, room - used, "string default %s", o.fixed_default ? o.fixed_default : o.text);
        break;
      case option_combo:
        used += std::snprintf(line + used, room - used, "combo default %s", o.fixed_default);
        for (int i = 0; i < o.value_count; ++i) used += std::snprintf(line + used, room - used, " var %s", o.values[i]);
        break;
      case option_button: used += std::snprintf(line + used, room - used, "button"); break;
    }
    print_and_log(output_protocol, "%s\n", line);
  }
}

void set_uci_option(const char* name, const char* value) {
  const uci_option* o = find_uci_option(name);
  if (!o) return;
  // Buttons are handled before the test for a missing value, since they act without one; the
  // setter then gets an empty text rather than null.
  if (o->type == option_button) {
    o->apply(value ? value : "", 0);
    return;
  }
  if (!value) return;
  int number = 0;
  switch (o->type) {
    // A Move Overhead of 9000 becomes 5000 here.
    case option_spin: number = clamped_int_or_zero(value, o->min, o->max); break;
    case option_check: number = check_value(value) ? 1 : 0; break;
    case option_combo:
      // -1 both keeps the loop running until the first match and remains as the mark for no match,
      // leaving the fallback to each setter. "fide" matches index 1 of the Elo types, as case is
      // ignored.
      number = -1;
      for (int i = 0; i < o->value_count && number < 0; ++i)
        if (!strcasecmp(value, o->values[i])) number = i;
      break;
    // A string option keeps number at 0; its setter reads only the text.
    default: break;
  }
  o->apply(value, number);
}
