// The opening-book reader over any file: the input is the book. For the
// keys of some of its records, the records collected are those of the key
// and the weighted choice lies among them; a probe in a few positions
// answers a legal move of the position or none.
#include <cstdio>
#include <cstdlib>

#include "board/makemove.h"
#include "board/movegen.h"
#include "book/book.h"
#include "fuzz/fuzz_support.h"
#include "runtime/settings.h"
#include "search/position_setup.h"

namespace {

const char* const positions[] = {
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
    "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1",
    // Castling both ways for both sides, promotions.
    "r3k2r/1P6/8/8/8/8/6p1/R3K2R w KQkq - 0 1",
    "r3k2r/1P6/8/8/8/8/6p1/R3K2R b KQkq - 0 1",
};

uint64_t key_at(const uint8_t* data, size_t record) {
  uint64_t key = 0;
  for (int i = 0; i < 8; ++i) key = key << 8 | data[record * 16 + i];
  return key;
}

bool legal_here(packed_move m) {
  ply = 0;
  ply_move_start[0] = 0;
  generate_moves();
  for (int i = ply_move_start[0]; i < ply_move_start[1]; ++i)
    if (move_stack[i].move == m) {
      if (!apply_move(m)) return false;
      undo_move();
      return true;
    }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_start_engine();
  if (size == 0) return 0;
  FILE* file = fmemopen(const_cast<uint8_t*>(data), size, "rb");
  if (!file) return 0;
  static book_entry list[book_candidate_limit];
  const size_t records = size / 16;
  for (size_t i = 0; i < records && i < 8; ++i) {
    const uint64_t key = key_at(data, i * (records / 8 + 1) < records ? i * (records / 8 + 1) : records - 1);
    const int count = collect_book_entries(file, key, list);
    if (count < 0 || count > book_candidate_limit + 1) std::abort();
    if (count > book_candidate_limit) continue;
    for (int j = 0; j < count; ++j) {
      if (list[j].key != key) std::abort();
      char text[8];
      book_move_to_text(text, list[j].move);
    }
    for (double r : {0.0, 37.5, 99.99}) {
      const int chosen = choose_book_entry(list, count, r);
      if (count > 0 && (chosen < 0 || chosen >= count)) std::abort();
    }
  }
  book_stream = file;
  for (const char* fen : positions) {
    protocol_mode = protocol_uci;  // set-ups keep the hash tables
    if (!set_up_position(fen)) std::abort();
    protocol_mode = protocol_xboard;  // probes print their candidates
    const packed_move m = probe_book();
    if (m != no_book_move && !legal_here(m)) std::abort();
  }
  book_stream = nullptr;
  std::fclose(file);
  return 0;
}
