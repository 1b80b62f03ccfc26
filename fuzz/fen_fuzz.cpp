// FEN set-up: any text is refused with the position kept, or set up as a
// position that passes the checks of fuzz_check_position.
#include <cstdlib>
#include <cstring>
#include <string>

#include "board/fen.h"
#include "fuzz/fuzz_support.h"
#include "runtime/settings.h"
#include "search/position_setup.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // No reset: a refused text must keep whatever position the last one left.
  fuzz_start_engine();
  protocol_mode = protocol_uci;  // set-ups keep the hash tables
  char before[128], after[128];
  position_to_fen(before);
  const std::string text = fuzz_text(data, size);
  if (set_up_position(text.c_str())) {
    fuzz_check_position();
  } else {
    position_to_fen(after);
    if (std::strcmp(before, after)) std::abort();  // a refused text changed the position
  }
  return 0;
}
