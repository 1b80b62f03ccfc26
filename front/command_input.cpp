/*
 * Reads command lines and splits them into words and numbers, working only in the caller's
 * buffers.
 */
#include "front/command_input.h"

#include <cstring>

#include "platform/platform.h"
#include "runtime/numbers.h"

int read_command_line(char* line) {
  const int n = read_input_line(line, command_line_size);
  if (n <= 0) return 0;
  // The last line of input can also lack its newline; the skipping loop then ends at its first
  // read.
  if (line[n - 1] != '\n') {
    // Over-long line: keep its first 255 characters, drop the rest.
    char rest[command_line_size];
    int k;
    while ((k = read_input_line(rest, sizeof rest)) > 0 && rest[k - 1] != '\n') {
    }
  }
  line[std::strcspn(line, "\r\n")] = '\0';
  return 1;
}

const char* first_word(const char* line, char* word, int size) {
  while (*line == ' ' || *line == '\t') ++line;
  int n = 0;
  while (line[n] && line[n] != ' ' && line[n] != '\t' && line[n] != '\r' && line[n] != '\n') ++n;
  if (n == 0) {
    word[0] = '\0';
    return nullptr;
  }
  // Only the copy is shortened; the returned pointer still passes the whole word.
  const int k = n < size - 1 ? n : size - 1;
  std::memcpy(word, line, (size_t)k);
  word[k] = '\0';
  return line + n;
}

int read_command_number(const char* rest, int* out) { return read_clamped_int(rest, -1000000000, 1000000000, out); }
