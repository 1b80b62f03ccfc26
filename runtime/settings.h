// Settings with their defaults, and the run-time mode words.
#pragma once
#include <cstdint>
#include <cstdio>

constexpr int path_setting_size = 64;  // at most 63 characters

extern int hash_size_mb;
extern int use_nn;
extern char book_path[path_setting_size];
extern char bitbase_dir[path_setting_size];
extern int bitbase_cache_mb;
extern int bitbase_load_mode;
extern int move_overhead_ms;
extern int own_book_enabled;
extern uint8_t log_enabled;
extern int multipv_setting;
extern int uci_limit_strength;
extern int uci_elo;
extern int elo_type_fide;
extern int strength_mode_random;
extern int skill_level;
extern int random_easy_level;
extern int uci_ponder;
extern int gui_sends_ucinewgame;
extern uint8_t ponder_allowed;
extern uint8_t post_thinking;

// The dialect in use, chosen by the first input word.
enum protocol_mode_value : int { protocol_console = 0, protocol_xboard = 1, protocol_uci = 2 };
extern int protocol_mode;
extern FILE* log_file;

// Copies a path value into a path setting, cut to 63 characters.
void set_path_setting(char* setting, const char* value);
