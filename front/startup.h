// Program start: the command line, the log, the dialect choice, the console
// and xboard start-up sequences, and the release of resources.
#pragma once

void parse_command_line(int argc, char** argv);
// Gives the search each dialect's input poll (the dialect in use is chosen
// by protocol_mode); done first by choose_front_end.
void install_dialect_polls();
// Reads lines until the first word chooses a dialect; returns when the
// console or xboard loop ends or after "quit" (the UCI loop never returns).
void choose_front_end();
void start_console();
void start_xboard();
void release_resources();
