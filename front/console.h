// The console dialect: a person plays and examines positions at the
// "velmora> " prompt.
#pragma once

void console_loop();
void print_hash_keys();
