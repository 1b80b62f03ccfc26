// File operations whose form differs between the systems.
#pragma once
#include <cstdint>
#include <cstdio>

// Moves the file from onto to, replacing a file that is already there (a
// plain rename does not replace one on Windows). 1 on success.
int replace_file(const char* from, const char* to);
// The working directory into out; 0 when it cannot be told or does not fit.
int working_directory(char* out, int size);
// fseek and ftell with 64-bit positions (long is 32 bits on Windows).
int seek_file(FILE* file, int64_t offset, int whence);
int64_t tell_file(FILE* file);
// Opens a regular file for reading in binary mode; nullptr when it cannot
// be opened or is no regular file (a directory, a FIFO, a device). The
// opening itself never waits: a FIFO without a writer is refused at once.
FILE* open_regular_file(const char* path);
