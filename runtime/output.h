// The output routine with its log copy, and the three message forms.
#pragma once
#include <cstddef>

enum output_kind : int { output_input_echo = 1, output_protocol = 2 };

void print_and_log(int kind, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
// Prints a status message in the form of the current dialect: "info string "
// in UCI, "# " in xboard, bare in the console; through print_and_log.
void print_message(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
// Output that never reaches the log (thinking lines, "bestmove", the reader
// thread's "readyok", banners): written whole, like print_and_log's lines.
void print_direct(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
void write_output(const char* text, size_t length);
// Ends the process with status once no output call is writing (flushing
// standard output and the log); for exits from the UCI reader thread.
[[noreturn]] void exit_after_output(int status);
// Copies one input line into the log after "<-- " (nothing when logging is off).
void log_input_line(const char* line);
