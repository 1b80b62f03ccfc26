// UCI command lines through uci_command; searches stop at depth 2.
#include "front/reader.h"
#include "front/uci.h"
#include "fuzz/command_lines.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_command_lines(data, size, 2, input_line_size, uci_command);
  return 0;
}
