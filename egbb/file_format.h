// The bitbase file: a 64-byte header, then the table bytes in blocks of
// 4,096 bytes, each 4,092 table bytes (the last block filled up with the
// invalid byte) and the block's checksum. A probe reads one whole block, so
// it checks what it read; the header carries the ending's name, the number
// of table bytes, a digest of the table bytes (the file's identity) and its
// own checksum, so a file for another ending, a truncated or a grown file
// is refused when it is opened. A block's checksum covers its place as well
// as its bytes: the ending's name, the block's number and the file's
// digest. A block is therefore sound only at its own place in its own file:
// blocks swapped within a file, or taken from another ending's file or from
// another version of the same ending's file, fail their check.
//
// The format's version is the last character of the magic text: "2". Files
// of version 1 (whose block checksums covered the bytes alone) are refused
// as any damaged header is; they are made again with velmora_egbb_generate.
#pragma once
#include <cstdint>

constexpr int eg_block_bytes = 4096;
constexpr int eg_block_payload = eg_block_bytes - 4;
constexpr int eg_header_bytes = 64;
constexpr char eg_file_extension[] = ".vbb";

struct eg_file_header {
  char magic[8];  // "VMBBTB2" and a zero
  char name[8];   // the ending, zero-filled
  uint64_t positions;
  uint32_t block_count;
  uint32_t block_bytes;
  uint64_t table_digest;  // eg_table_digest of the table bytes
  uint8_t reserved[20];
  uint32_t checksum;  // of the 60 bytes before it
};
static_assert(sizeof(eg_file_header) == eg_header_bytes, "header layout");

uint32_t eg_checksum(const uint8_t* data, int length);
// The digest of a whole table's bytes (64 bits).
uint64_t eg_table_digest(const uint8_t* bytes, uint64_t count);
uint32_t eg_block_count(uint64_t positions);
uint64_t eg_file_size(uint64_t positions);
// Fills a header for an ending's table with the digest of its bytes.
void eg_make_header(const char* name, uint64_t positions, uint64_t table_digest, eg_file_header* h);
// 1 when the header is sound and belongs to the ending with this name and
// number of positions.
int eg_header_matches(const eg_file_header& h, const char* name, uint64_t positions);
// The checksum of block number block of the file with header h, over its
// place and its eg_block_payload table bytes.
uint32_t eg_block_checksum(const eg_file_header& h, uint32_t block, const uint8_t* payload);
// 1 when a block read from a file carries the checksum of its place.
int eg_block_sound(const eg_file_header& h, uint32_t block, const uint8_t* data);
