// What the fuzz targets share: the engine's start-up without files or
// messages, the input the stub platform hands out, and the checks that
// keep a target's input away from what would end the process or run for
// minutes by design.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

// Clock step of the stub platform: a search without a time limit ends at
// its second or third reading of the clock, a timed one at its first poll.
constexpr uint64_t fuzz_clock_step_ms = 1u << 24;

// The rest of the fuzz input, read line by line as standard input.
void fuzz_set_input(const char* data, size_t size);
// Called where the engine would sleep one millisecond.
extern void (*fuzz_sleep_hook)();

// Tables, network and 8 MB hash tables, once per process; the start
// position. Standard output is left alone (run the targets with
// -close_fd_mask=1 to drop it).
void fuzz_start_engine();
// The state every input starts from: the start position, no search, the
// settings of the start-up and the given dialect.
void fuzz_reset(int protocol);

// The fuzz input as text lines (a NUL byte ends a line's text as it would
// for the engine).
std::string fuzz_text(const uint8_t* data, size_t size);
// First word of a line, as the dialects take it.
std::string fuzz_first_word(const std::string& line);
// 1 when some line of the text would end the process ("quit") or asks for
// work that is long on purpose ("bench", "test", a "perft" deeper than 2,
// the converter that writes files, hash tables above 16 MB).
int fuzz_input_refused(const std::string& text);
// Checks the current position the way the engine relies on it: valid, its
// key fresh, every legal move made and taken back cleanly, its FEN read
// back to itself. Aborts (a finding) on the first fault.
void fuzz_check_position();
