/*
 * Lays out and checks the header and blocks of a bitbase file, leaving the reading and writing to
 * the caller. eg_make_header seals the header with a checksum, and eg_header_matches accepts it
 * only for the expected name and size. The header's name and digest then feed each block's
 * checksum, so the header must be complete before its blocks are summed or checked.
 */
#include "egbb/file_format.h"

#include <cstring>

namespace {

const char magic[8] = "VMBBTB2";

// FNV-1a, 32 bits, continued from h.
uint32_t fnv32(uint32_t h, const uint8_t* data, int length) {
  for (int i = 0; i < length; ++i) {
    h ^= data[i];
    h *= 16777619u;
  }
  return h;
}

constexpr uint32_t fnv32_start = 2166136261u;

// A number as bytes, lowest first, the same on every system.
void put_le(uint8_t* out, uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out[i] = (uint8_t)(value >> (8 * i));
}

}  // namespace

uint32_t eg_checksum(const uint8_t* data, int length) { return fnv32(fnv32_start, data, length); }

uint64_t eg_table_digest(const uint8_t* bytes, uint64_t count) {
  // FNV-1a, 64 bits.
  uint64_t h = 14695981039346656037ull;
  for (uint64_t i = 0; i < count; ++i) {
    h ^= bytes[i];
    h *= 1099511628211ull;
  }
  return h;
}

// Rounds up, so 4,092 positions take one block and 4,093 take two.
uint32_t eg_block_count(uint64_t positions) {
  return (uint32_t)((positions + eg_block_payload - 1) / eg_block_payload);
}

uint64_t eg_file_size(uint64_t positions) {
  return eg_header_bytes + (uint64_t)eg_block_count(positions) * eg_block_bytes;
}

void eg_make_header(const char* name, uint64_t positions, uint64_t table_digest, eg_file_header* h) {
  // Zeroing first fixes the reserved bytes and the name's tail. The checksum covers them too, so
  // it is computed last.
  std::memset(h, 0, sizeof *h);
  std::memcpy(h->magic, magic, sizeof magic);
  std::strncpy(h->name, name, sizeof h->name - 1);
  h->positions = positions;
  h->block_count = eg_block_count(positions);
  h->block_bytes = eg_block_bytes;
  h->table_digest = table_digest;
  h->checksum = eg_checksum((const uint8_t*)h, eg_header_bytes - 4);
}

int eg_header_matches(const eg_file_header& h, const char* name, uint64_t positions) {
  if (h.checksum != eg_checksum((const uint8_t*)&h, eg_header_bytes - 4)) return 0;
  if (std::memcmp(h.magic, magic, sizeof magic)) return 0;
  // The name's last byte must be zero, as eg_make_header leaves it by copying at most seven
  // characters.
  if (std::strncmp(h.name, name, sizeof h.name) || h.name[sizeof h.name - 1]) return 0;
  return h.positions == positions && h.block_count == eg_block_count(positions) && h.block_bytes == eg_block_bytes;
}

uint32_t eg_block_checksum(const eg_file_header& h, uint32_t block, const uint8_t* payload) {
  uint8_t place[sizeof h.name + 4 + 8];
  std::memcpy(place, h.name, sizeof h.name);
  put_le(place + sizeof h.name, block, 4);
  put_le(place + sizeof h.name + 4, h.table_digest, 8);
  // The 20 place bytes are hashed first and the payload continues from that state, filler bytes
  // included.
  return fnv32(fnv32(fnv32_start, place, sizeof place), payload, eg_block_payload);
}

int eg_block_sound(const eg_file_header& h, uint32_t block, const uint8_t* data) {
  uint32_t stored;
  std::memcpy(&stored, data + eg_block_payload, 4);
  return stored == eg_block_checksum(h, block, data);
}
