// The UCI options: one table of name, type, default, range, values and
// what a change does, which drives both the "uci" listing and "setoption";
// an option that xboard offers too carries its xboard name and range there.
#pragma once

enum option_type : int { option_spin, option_check, option_string, option_combo, option_button };

struct uci_option {
  const char* name;
  option_type type;
  // The default the listing shows: fixed_default when given, else the
  // setting's value (spin and check: *number, string: text).
  const char* fixed_default;
  const int* number;
  const char* text;
  int min, max;  // spin: the range, to which "setoption" clamps the value
  // combo: the values in listing order
  const char* const* values;
  int value_count;
  // The change: text is the value as given; number is the spin value held
  // to the range, the check value (1 for "true"), or the combo value's
  // index (-1 when it is none of them).
  void (*apply)(const char* text, int number);
  // The same option in the xboard dialect (nullptr when it has none).
  const char* xboard_name;
};

extern const uci_option uci_options[];
extern const int uci_option_count;

// The option of that UCI name (any case), nullptr when none.
const uci_option* find_uci_option(const char* name);
// The option of that xboard name (exact), nullptr when none.
const uci_option* find_xboard_option(const char* name);
// The "option name ..." lines of the "uci" answer, in table order.
void print_uci_options();
// "setoption name NAME value VALUE" (value nullptr when the line has none:
// only a button acts then).
void set_uci_option(const char* name, const char* value);
