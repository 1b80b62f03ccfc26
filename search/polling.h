// What a running search does to hear the outside world: input requests,
// xboard lines arriving during a think, ponder or analysis, and the clock.
#pragma once
#include <cstdint>

// xboard lines the search read during a think or ponder and left for the
// loop, oldest first; pending_command_ready counts them.
constexpr int pending_command_slots = 32;
extern char pending_command[pending_command_slots][256];
extern int pending_command_ready;
extern int ponder_time_received;
extern int ponder_time_cs;

void poll_input_and_clock();
// Takes the oldest kept line into out (256 characters); 0 when none.
int take_pending_command(char* out);
// First words of the xboard commands that change the game ("force",
// "new", "setboard", "result", "undo", ...), null-ended.
extern const char* const game_changing_words[];
// 1 when a kept line's first word is one of the words (a null-ended list).
int pending_command_has(const char* const* words);
// Turns a UCI ponder search into a normal one with the saved limits.
void ponderhit_setup();

// The clock has reached t (32-bit millisecond values, compared by their
// difference so that a wrap of the counter does not matter).
inline bool clock_reached(uint32_t now, uint32_t t) { return (int32_t)(now - t) >= 0; }
