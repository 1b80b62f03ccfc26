#include "runtime/output.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <unistd.h>

#include "runtime/settings.h"

// Every piece of standard output is written whole under this lock, so that
// the UCI reader thread's "readyok" never lands inside another line. The
// output routine holds it across the screen text and its log copy (it is
// taken again inside, hence recursive), and an exit from the reader thread
// takes it first, so that the process never ends between the two.
static std::recursive_mutex output_lock;

void exit_after_output(int status) {
  output_lock.lock();
  fflush(stdout);
  if (log_file != nullptr) fflush(log_file);
  _exit(status);
}

void write_output(const char* text, size_t length) {
  std::lock_guard<std::recursive_mutex> guard(output_lock);
  fwrite(text, 1, length, stdout);
  fflush(stdout);
}

// Formats into a stack buffer and writes it under the lock; a text longer
// than the buffer is formatted a second time straight onto the stream.
static void write_formatted(const char* fmt, va_list args) {
  char text[8192];
  va_list again;
  va_copy(again, args);
  const int n = vsnprintf(text, sizeof text, fmt, args);
  if (n >= 0 && (size_t)n < sizeof text) {
    write_output(text, (size_t)n);
  } else if (n >= 0) {
    std::lock_guard<std::recursive_mutex> guard(output_lock);
    vfprintf(stdout, fmt, again);
    fflush(stdout);
  }
  va_end(again);
}

void print_direct(const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  write_formatted(fmt, args);
  va_end(args);
}

void print_and_log(int kind, const char* fmt, ...) {
  std::lock_guard<std::recursive_mutex> guard(output_lock);
  va_list args;
  va_start(args, fmt);
  if (kind != output_input_echo) {
    va_list screen;
    va_copy(screen, args);
    write_formatted(fmt, screen);
    va_end(screen);
  }
  if (log_file != nullptr && log_enabled) {
    fputs(kind == output_protocol ? "--> " : "<-- ", log_file);
    vfprintf(log_file, fmt, args);
    fflush(log_file);
  }
  va_end(args);
}

// Long enough for every status message of the engine; a longer text is cut.
constexpr int message_buffer_size = 1024;

void print_message(const char* fmt, ...) {
  char text[message_buffer_size];
  const char* prefix = protocol_mode == protocol_uci ? "info string " : protocol_mode == protocol_xboard ? "# " : "";
  int used = snprintf(text, sizeof text, "%s", prefix);
  va_list args;
  va_start(args, fmt);
  vsnprintf(text + used, sizeof text - used, fmt, args);
  va_end(args);
  // The finished text may hold '%' characters of its own: never reuse it as
  // a format.
  print_and_log(output_protocol, "%s", text);
}

void log_input_line(const char* line) {
  if (line == nullptr) return;
  print_and_log(output_input_echo, "%s", line);
}
