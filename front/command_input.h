// Command lines of the console and xboard dialects: read through the
// engine's own standard-input reader into a 255-character buffer.
#pragma once

constexpr int command_line_size = 256;  // 255 characters and the terminator

// Reads one line (line end removed). A line longer than the buffer is cut
// and the rest of it skipped. Returns 0 at end of input.
int read_command_line(char* line);
// Copies the first word of line into word (at most size - 1 characters);
// returns a pointer just past the word in line, or nullptr when the line
// holds no word.
const char* first_word(const char* line, char* word, int size);
// The number after a command word ("st 5", "time 3000"), held to +-10^9
// so that later arithmetic stays in range; 0 when there is none.
int read_command_number(const char* rest, int* out);
