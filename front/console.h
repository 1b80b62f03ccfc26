// The console dialect: a person plays and examines positions at the
// "velmora> " prompt.
#pragma once

void console_loop();
// Carries out one command line of the prompt (a move when the word is no
// command). The engine's own move, when it is then its turn, is made by
// the loop.
void console_command(const char* line);
// The console's part of the search's poll: no input is read during a
// search, only the clock of a normal search is looked at.
void poll_console_input();
void print_hash_keys();
