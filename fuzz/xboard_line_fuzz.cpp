// xboard command lines through xboard_command.
#include "front/command_input.h"
#include "front/xboard.h"
#include "fuzz/command_lines.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Protocol 1 runs without a time limit and with post_thinking off, unlike the console's 0.
  fuzz_command_lines(data, size, 1, command_line_size, xboard_command);
  return 0;
}
