// The network image loader and the accumulator over any weights: the input
// is loaded as an image of its own (too short: refused), then laid over a
// copy of the compiled-in image at the offset its first four bytes give.
// With that network, every legal move of a few positions is made with the
// incremental accumulator update, which must equal a full refresh, and
// every form of the forward pass must give the same score.
#include <cstdlib>
#include <cstring>

#include "board/fen.h"
#include "board/makemove.h"
#include "board/movegen.h"
#include "eval/evaluate.h"
#include "fuzz/fuzz_support.h"
#include "nn/accumulator.h"
#include "nn/forward.h"
#include "platform/cpu.h"
#include "nn/network.h"
#include "runtime/settings.h"
#include "search/position_setup.h"

namespace {

alignas(64) nn_image image;

const char* const positions[] = {
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
    // Castling both ways, an en-passant capture, promotions with and
    // without a capture.
    "r3k2r/1P6/8/3pP3/8/8/6p1/R3K2R w KQkq d6 0 1",
    "r3k2r/1P6/8/8/3Pp3/8/6p1/R3K2R b KQkq d3 0 1",
};

void check_forms(const nn_accumulator* acc, int side) {
  const int v = nn_evaluate_scalar(acc, side);
#if defined(__SSE4_1__)
  if (nn_evaluate_sse41(acc, side) != v) std::abort();
#endif
#if defined(__AVX2__)
  if (nn_evaluate_avx2(acc, side) != v) std::abort();
  if (cpu_has_avx_vnni() && nn_evaluate_avx_vnni(acc, side) != v) std::abort();
  if (cpu_has_avx512_vnni() && nn_evaluate_avx512_vnni(acc, side) != v) std::abort();
#endif
  if (nn_evaluate(acc, side) != v) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_reset(2);
  if (nn_load_from_memory(data, size) != (size >= nn_image_size ? 0 : -1)) std::abort();
  std::memcpy(&image, &builtin_network_image, nn_image_size);
  if (size > 4) {
    uint32_t offset;
    std::memcpy(&offset, data, 4);
    offset %= nn_image_size;
    size_t n = size - 4;
    if (n > nn_image_size - offset) n = nn_image_size - offset;
    std::memcpy(reinterpret_cast<unsigned char*>(&image) + offset, data + 4, n);
  }
  if (nn_load_from_memory(&image, nn_image_size) != 0) std::abort();
  set_evaluation_mode(1);
  for (const char* fen : positions) {
    if (!set_up_position(fen)) std::abort();
    check_forms(current_accumulator, side_to_move);
    ply = 0;
    ply_move_start[0] = 0;
    generate_moves();
    for (int i = ply_move_start[0]; i < ply_move_start[1]; ++i) {
      if (!apply_move(move_stack[i].move)) continue;
      static nn_accumulator incremental;
      incremental = *up_to_date_accumulator();
      refresh_accumulator();
      if (std::memcmp(&incremental, current_accumulator, sizeof incremental)) std::abort();
      check_forms(current_accumulator, side_to_move);
      undo_move();
    }
    ply = 0;
  }
  return 0;
}
