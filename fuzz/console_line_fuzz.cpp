// Console command lines through console_command.
#include "front/command_input.h"
#include "front/console.h"
#include "fuzz/command_lines.h"

static void handle(char* line) { console_command(line); }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The buffer takes command_line_size because read_command_line, which reads the lines for
  // protocol 0, is passed no size.
  fuzz_command_lines(data, size, 0, command_line_size, handle);
  return 0;
}
