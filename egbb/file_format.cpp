#include "egbb/file_format.h"

#include <cstring>

namespace {
const char magic[8] = "VMBBTB1";
}

uint32_t eg_checksum(const uint8_t* data, int length) {
  // FNV-1a, 32 bits.
  uint32_t h = 2166136261u;
  for (int i = 0; i < length; ++i) {
    h ^= data[i];
    h *= 16777619u;
  }
  return h;
}

uint32_t eg_block_count(uint64_t positions) {
  return (uint32_t)((positions + eg_block_payload - 1) / eg_block_payload);
}

uint64_t eg_file_size(uint64_t positions) {
  return eg_header_bytes + (uint64_t)eg_block_count(positions) * eg_block_bytes;
}

void eg_make_header(const char* name, uint64_t positions, eg_file_header* h) {
  std::memset(h, 0, sizeof *h);
  std::memcpy(h->magic, magic, sizeof magic);
  std::strncpy(h->name, name, sizeof h->name - 1);
  h->positions = positions;
  h->block_count = eg_block_count(positions);
  h->block_bytes = eg_block_bytes;
  h->checksum = eg_checksum((const uint8_t*)h, eg_header_bytes - 4);
}

int eg_header_matches(const eg_file_header& h, const char* name, uint64_t positions) {
  if (h.checksum != eg_checksum((const uint8_t*)&h, eg_header_bytes - 4)) return 0;
  if (std::memcmp(h.magic, magic, sizeof magic)) return 0;
  if (std::strncmp(h.name, name, sizeof h.name) || h.name[sizeof h.name - 1]) return 0;
  return h.positions == positions && h.block_count == eg_block_count(positions) && h.block_bytes == eg_block_bytes;
}

int eg_block_sound(const uint8_t* block) {
  uint32_t stored;
  std::memcpy(&stored, block + eg_block_payload, 4);
  return stored == eg_checksum(block, eg_block_payload);
}
