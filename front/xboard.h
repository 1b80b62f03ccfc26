// The xboard (WinBoard) dialect, protocol version 2.
#pragma once

extern int moves_per_time_control;  // 0 = the whole game
extern int increment_ms;

void xboard_loop();
// Clears the time control of "level" (start-up).
void xboard_reset_time_control();
// The time for one move from the remaining time in centiseconds; sets
// time_budget_ms and max_search_depth.
void xboard_time_rule(int remaining_cs);
// Handles one command line (line end removed).
void xboard_command(char* line);
