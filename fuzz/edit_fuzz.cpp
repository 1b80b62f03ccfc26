// The xboard edit tokens: the input is the lines after "edit". The edit
// ends in a position that passes the checks of fuzz_check_position, or is
// refused with the position kept.
#include <cstdlib>
#include <cstring>

#include "board/fen.h"
#include "fuzz/fuzz_support.h"
#include "runtime/settings.h"
#include "search/position_setup.h"
#include "platform/platform.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // No reset: a refused edit must keep whatever position the last one left.
  fuzz_start_engine();
  protocol_mode = protocol_xboard;
  char before[128], after[128];
  position_to_fen(before);
  fuzz_set_input((const char*)data, size);
  set_up_position_by_edit(read_input_line);
  position_to_fen(after);
  // Accepted or not, the position on the board must be sound.
  if (std::strcmp(before, after)) fuzz_check_position();
  return 0;
}
