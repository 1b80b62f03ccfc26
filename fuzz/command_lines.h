// Feeds the fuzz input to a dialect's command handler line by line, as its
// loop would read them; lines that a command reads itself ("edit", the
// console's "see", input polled during a search) are taken from the same
// input.
#pragma once
#include <cstddef>
#include <cstdint>

// protocol: 0 console, 1 xboard, 2 UCI; line_size: the loop's buffer.
void fuzz_command_lines(const uint8_t* data, size_t size, int protocol, int line_size, void (*handle)(char* line));
