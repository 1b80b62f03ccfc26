// What a running search does to hear the outside world: input requests,
// xboard lines arriving during a think, ponder or analysis, and the clock.
#pragma once
#include <cstdint>

extern char pending_command[256];
extern int pending_command_ready;
extern int ponder_time_received;
extern int ponder_time_cs;

void poll_input_and_clock();
// Turns a UCI ponder search into a normal one with the saved limits.
void ponderhit_setup();

// The clock has reached t (32-bit millisecond values, compared by their
// difference so that a wrap of the counter does not matter).
inline bool clock_reached(uint32_t now, uint32_t t) { return (int32_t)(now - t) >= 0; }
