/*
 * Defines the process-wide settings, their start values picked at compile time by platform, and
 * copies path texts into the fixed path buffers.
 */
#include "runtime/settings.h"

#include <cstring>

// The aarch64 Android build has its own defaults for the sizes and paths.
#if defined(VELMORA_ANDROID) && defined(__aarch64__)
int hash_size_mb = 64;
int use_nn = 1;
char book_path[path_setting_size] = "/sdcard/Download/velmora/velmora.bin";
char bitbase_dir[path_setting_size] = "/sdcard/Download/egbb/";
int bitbase_cache_mb = 16;
#else
int hash_size_mb = 256;
int use_nn = 1;
char book_path[path_setting_size] = "velmora.bin";
char bitbase_dir[path_setting_size] = "./egbb/";
int bitbase_cache_mb = 32;
#endif
int bitbase_load_mode = 1;  // LOAD_4MEN
int move_overhead_ms = 15;
int own_book_enabled = 0;
uint8_t log_enabled = 0;
int multipv_setting = 1;
int uci_limit_strength = 0;
int uci_elo = 2900;
int elo_type_fide = 1;
int strength_mode_random = 0;
int skill_level = 100;
int random_easy_level = 2;  // Newcomer_750_999
int uci_ponder = 1;
int gui_sends_ucinewgame = 1;
uint8_t ponder_allowed = 0;
uint8_t post_thinking = 0;

int protocol_mode = protocol_console;
FILE* log_file = nullptr;

// The setting must have room for path_setting_size bytes, and value must not overlap it, as memcpy
// requires.
void set_path_setting(char* setting, const char* value) {
  if (setting == nullptr) return;
  // A null value clears the setting.
  if (value == nullptr) value = "";
  // Stops at 63 characters, leaving a byte for the terminator: a text of 70 keeps its first 63.
  size_t n = strnlen(value, path_setting_size - 1);
  memcpy(setting, value, n);
  setting[n] = '\0';
}
