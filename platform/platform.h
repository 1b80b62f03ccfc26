// The thin layer over the operating system. One implementation per system
// lives in its own folder (platform/posix/ on Linux).
#pragma once
#include <cstdint>

// Milliseconds of a monotonic clock.
uint64_t now_ms();
// Sleeps for about one millisecond.
void sleep_one_ms();

// Standard input is read through one reader of the engine's own, so that
// the waiting-input test also sees lines already taken into its buffer.
//
// 1 when a line (or the end of input) can be read now without blocking.
int input_waiting();
// Reads one line into out (at most size - 1 characters and the terminator,
// line end kept when it fits); a longer line comes in pieces. Blocks until
// a line is there. Returns the number of characters, 0 at end of input.
int read_input_line(char* out, int size);

#include <cstddef>
// A zeroed block for a large table, aligned to 2 MiB and on huge pages where
// the system offers them (far fewer page faults when the table is first
// cleared and used). nullptr when the memory is not there.
void* allocate_large_block(size_t size);
// Releases a block of allocate_large_block (nullptr is ignored).
void free_large_block(void* block);
