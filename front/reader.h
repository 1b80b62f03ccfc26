// The UCI reader thread: the only reader of standard input in the UCI
// dialect. It ends the process on "quit", answers "isready" while a search
// runs, raises the stop and ponderhit requests, and queues every other line
// in a ring that the UCI loop takes its commands from.
#pragma once
#include <atomic>
#include <cstdint>

constexpr int input_ring_slots = 64;
constexpr int input_line_size = 8192;

extern char input_ring[input_ring_slots][input_line_size];
extern std::atomic<int> input_ring_write;
extern std::atomic<int> input_ring_read;
extern std::atomic<int> input_eof;

extern std::atomic<int> stop_request;
extern std::atomic<int> ponderhit_request;

// "go" lines queued by the reader, and "go" commands whose search the loop
// has finished (counted just before the answer is printed). While they
// differ a search is pending or running: "isready" is answered at once, and
// "stop"/"ponderhit" are meant for it.
extern std::atomic<uint32_t> go_lines_queued;
extern std::atomic<uint32_t> go_commands_done;
// go_lines_queued when the latest stop or ponderhit request was raised, so
// that a search can tell a request meant for an earlier "go".
extern std::atomic<uint32_t> stop_request_serial;
extern std::atomic<uint32_t> ponderhit_request_serial;

// Starts the reader thread (the aarch64 Android build has none: there the
// loop and the search's polls read standard input themselves).
void start_input_reader();
// Copies the oldest queued line into line (input_line_size characters),
// waiting while the ring is empty; ends the process at the end of input
// once the ring is empty.
void next_input_line(char* line);

// The reader's handling of one line read from standard input (exposed for
// tests): returns 0 when the line ends the process ("quit").
int reader_take_line(char* line);

// The search's own input test in a build without the reader thread: a
// waiting line is read and its first word decides ("quit" ends the process
// without a message, "stop" and "ponderhit" raise their requests, "isready"
// is answered); every other line is dropped. Does nothing in other builds.
void take_search_input();
