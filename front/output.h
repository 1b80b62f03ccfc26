// The output routine with its log copy, and the three message forms.
#pragma once

enum output_kind : int { output_input_echo = 1, output_protocol = 2 };

void print_and_log(int kind, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
// Prints a status message in the form of the current dialect: "info string "
// in UCI, "# " in xboard, bare in the console; through print_and_log.
void print_message(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
// Copies one input line into the log after "<-- " (nothing when logging is off).
void log_input_line(const char* line);
