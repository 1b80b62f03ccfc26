// The xboard dialect's part of a running search's poll: lines read during a
// think or ponder are echoed and kept for the loop, "?" and the
// game-changing commands end a think, "quit" ends the process; an analysis
// answers "." with its status line, and every other line it reads ends its
// pass and is kept for the analysis loop.
#pragma once
#include <cstdint>

void poll_xboard_input();

// The analysis status line, "stat01: ...", of the running or latest search.
void print_analysis_status();

// xboard lines the search read during a think, ponder or analysis and left
// for the loop, oldest first; pending_command_ready counts them.
constexpr int pending_command_slots = 32;
extern char pending_command[pending_command_slots][256];
extern int pending_command_ready;
extern int ponder_time_received;
extern int ponder_time_cs;

// Takes the oldest kept line into out (256 characters); 0 when none.
int take_pending_command(char* out);
// First words of the xboard commands that change the game ("force",
// "new", "setboard", "result", "undo", ...), null-ended.
extern const char* const game_changing_words[];
// 1 when a kept line's first word is one of the words (a null-ended list).
int pending_command_has(const char* const* words);
