#include "front/output.h"

#include <cstdarg>
#include <cstdio>

#include "front/settings.h"

void print_and_log(int kind, const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  if (kind != output_input_echo) {
    va_list screen;
    va_copy(screen, args);
    vprintf(fmt, screen);
    va_end(screen);
    fflush(stdout);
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
  const char* prefix = protocol_mode == 2 ? "info string " : protocol_mode == 1 ? "# " : "";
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
