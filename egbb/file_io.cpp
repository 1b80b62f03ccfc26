/*
 * Moves a whole table between memory and its file, one checksummed block at a time. Writing goes
 * to a temporary name and ends with a rename; reading checks each block before copying it and
 * accepts the table only after the end of the file. Both take the number of blocks from the
 * header.
 */
#include "egbb/file_io.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "egbb/file_format.h"

namespace {
std::string table_path(const char* dir, const char* name) {
  std::string path = dir;
  if (!path.empty() && path.back() != '/') path += '/';
  return path + name + eg_file_extension;
}
}  // namespace

int eg_write_table(const char* dir, const eg_table_in_memory& t) {
  const std::string path = table_path(dir, t.ending.name), temporary = path + ".part";
  FILE* f = std::fopen(temporary.c_str(), "wb");
  if (!f) return 0;
  eg_file_header h;
  eg_make_header(t.ending.name, t.ending.positions, eg_table_digest(t.bytes.data(), t.bytes.size()), &h);
  bool ok = std::fwrite(&h, sizeof h, 1, f) == 1;
  uint8_t block[eg_block_bytes];
  for (uint32_t b = 0; ok && b < h.block_count; ++b) {
    const uint64_t first = (uint64_t)b * eg_block_payload;
    // t.bytes must hold ending.positions bytes, since the block count comes from positions. With
    // 5,000 of them, block 1 starts at 4,092 and copies 908; the rest stays eg_invalid.
    const uint64_t left = t.bytes.size() - first;
    const int n = left < (uint64_t)eg_block_payload ? (int)left : eg_block_payload;
    std::memset(block, eg_invalid, eg_block_payload);
    std::memcpy(block, t.bytes.data() + first, n);
    const uint32_t sum = eg_block_checksum(h, b, block);
    std::memcpy(block + eg_block_payload, &sum, 4);
    ok = std::fwrite(block, eg_block_bytes, 1, f) == 1;
  }
  // fclose stands first so that the file is closed even after a failed write; it can also report a
  // late write error.
  ok = std::fclose(f) == 0 && ok;
  // The finished file appears under its name only when it is whole.
  if (!ok || std::rename(temporary.c_str(), path.c_str()) != 0) {
    std::remove(temporary.c_str());
    return 0;
  }
  return 1;
}

int eg_read_table(const char* dir, const eg_ending& e, eg_table_in_memory* t) {
  FILE* f = std::fopen(table_path(dir, e.name).c_str(), "rb");
  if (!f) return 0;
  eg_file_header h;
  bool ok = std::fread(&h, sizeof h, 1, f) == 1 && eg_header_matches(h, e.name, e.positions);
  // From here on t is overwritten even when the result is 0, so its contents count only on
  // success.
  t->ending = e;
  t->bytes.assign(e.positions, eg_invalid);
  uint8_t block[eg_block_bytes];
  for (uint32_t b = 0; ok && b < h.block_count; ++b) {
    ok = std::fread(block, eg_block_bytes, 1, f) == 1 && eg_block_sound(h, b, block);
    const uint64_t first = (uint64_t)b * eg_block_payload;
    const uint64_t left = e.positions - first;
    if (ok) std::memcpy(t->bytes.data() + first, block, left < (uint64_t)eg_block_payload ? left : eg_block_payload);
  }
  // A byte after the last block means the file is too long, and it is refused.
  ok = ok && std::fgetc(f) == EOF && eg_table_digest(t->bytes.data(), t->bytes.size()) == h.table_digest;
  std::fclose(f);
  return ok ? 1 : 0;
}
