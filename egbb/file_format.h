// The bitbase file: a 64-byte header, then the table bytes in blocks of
// 4,096 bytes, each 4,092 table bytes (the last block filled up with the
// invalid byte) and the block's checksum. A probe reads one whole block, so
// it checks what it read; the header carries the ending's name, the number
// of table bytes and its own checksum, so a file for another ending, a
// truncated or a grown file is refused when it is opened.
#pragma once
#include <cstdint>

constexpr int eg_block_bytes = 4096;
constexpr int eg_block_payload = eg_block_bytes - 4;
constexpr int eg_header_bytes = 64;
constexpr char eg_file_extension[] = ".vbb";

struct eg_file_header {
  char magic[8];  // "VMBBTB1" and a zero
  char name[8];   // the ending, zero-filled
  uint64_t positions;
  uint32_t block_count;
  uint32_t block_bytes;
  uint8_t reserved[28];
  uint32_t checksum;  // of the 60 bytes before it
};
static_assert(sizeof(eg_file_header) == eg_header_bytes, "header layout");

uint32_t eg_checksum(const uint8_t* data, int length);
uint32_t eg_block_count(uint64_t positions);
uint64_t eg_file_size(uint64_t positions);
// Fills a header for an ending's table.
void eg_make_header(const char* name, uint64_t positions, eg_file_header* h);
// 1 when the header is sound and belongs to the ending with this name and
// number of positions.
int eg_header_matches(const eg_file_header& h, const char* name, uint64_t positions);
// 1 when a block read from a file carries its own checksum.
int eg_block_sound(const uint8_t* block);
