// Settings of the UCI dialect that take effect at the next "isready",
// "position" or "go": the once-only preparation, hash resizes, the book and
// the bitbase library. The command line raises the book and bitbase flags
// too, so that its settings take effect at the first of these commands, and
// the first preparation loads a bitbase directory that is there.
#pragma once
#include <cstdint>

extern uint8_t tables_ready;
extern uint8_t hash_tables_sized;
extern uint8_t book_settings_changed;
extern uint8_t bitbase_settings_changed;

void apply_pending_settings();
