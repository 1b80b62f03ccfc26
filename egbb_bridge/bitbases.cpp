#include "egbb_bridge/bitbases.h"

#include <cctype>
#include <climits>
#include <cstdio>
#include <cstring>

#include "board/board.h"
#include "platform/build.h"
#include "platform/files.h"
#include "platform/library.h"
#include "runtime/output.h"
#include "runtime/settings.h"

int bitbases_loaded = 0;
int bitbase_max_men = 5;

namespace {

using load_entry = void (*)(char* path, int cache_bytes, int load_mode);
using probe_entry = int (*)(int player, int* pieces, int* squares);

void* bitbase_library = nullptr;
probe_entry bitbase_probe_entry = nullptr;

const char* const library_name = build_windows ? "egbbdll64.dll" : "egbbso64.so";

void count_men(const char* name, void* context) {
  if (name[0] != 'K') return;
  int letters = 0;
  for (const char* c = name; *c && *c != '.'; ++c)
    if (std::isalpha((unsigned char)*c)) ++letters;
  int* most = (int*)context;
  if (letters > *most) *most = letters;
}

void ignore_name(const char*, void*) {}

int not_loaded() {
  print_message("Bitbases not loaded!\n");
  return 0;
}

}  // namespace

int bitbase_dir_present() { return list_directory(bitbase_dir, ignore_name, nullptr); }

int detect_bitbase_men() {
  int most = 0;
  if (!list_directory(bitbase_dir, count_men, &most)) return 0;
  if (protocol_mode == protocol_console) print_direct("MAX MEN DETECTED = %d\n", most);
  else print_message("MAX MEN DETECTED = %d\n", most);
  return most;
}

namespace {

// The library's path in the Windows and Linux builds: in the bitbase
// directory, whose text ends with a separator from here on (a backslash
// when it holds one, else "/"). A text at the length limit has no room for
// it and is refused rather than cut. 0 when there is no path.
int path_in_bitbase_dir(char* path, size_t size) {
  size_t length = std::strlen(bitbase_dir);
  if (length > 0 && bitbase_dir[length - 1] != '/' && bitbase_dir[length - 1] != '\\') {
    if (length + 1 >= sizeof bitbase_dir) return 0;
    bitbase_dir[length++] = std::strchr(bitbase_dir, '\\') ? '\\' : '/';
    bitbase_dir[length] = 0;
  }
  std::snprintf(path, size, "%s%s", bitbase_dir, library_name);
  return 1;
}

// The Android builds take the library from the working directory and leave
// the bitbase directory as it stands.
int path_in_working_dir(char* path, size_t size) {
  char dir[96];
  if (!working_directory(dir, sizeof dir)) {
    print_and_log(output_protocol, "info string Path not found!\n");
    return 0;
  }
  std::snprintf(path, size, "%s/%s", dir, library_name);
  return 1;
}

}  // namespace

int load_bitbases(long long cache_bytes) {
  char path[sizeof bitbase_dir + 96 + 16];
  if (!(build_android ? path_in_working_dir(path, sizeof path) : path_in_bitbase_dir(path, sizeof path))) {
    if (bitbase_library) unload_bitbases();
    return not_loaded();
  }
  if (bitbase_library) close_library(bitbase_library);
  bitbase_library = open_library(path);
  bitbase_probe_entry = nullptr;
  bitbases_loaded = 0;
  if (!bitbase_library) return not_loaded();
  const load_entry load = (load_entry)library_entry(bitbase_library, "load_egbb_xmen");
  bitbase_probe_entry = (probe_entry)library_entry(bitbase_library, "probe_egbb_xmen");
  if (!load || !bitbase_probe_entry) {
    close_library(bitbase_library);
    bitbase_library = nullptr;
    bitbase_probe_entry = nullptr;
    return not_loaded();
  }
  if (protocol_mode != protocol_uci) bitbase_load_mode = 1;
  // The library takes the size as an int: larger settings are held to its range.
  const int bytes = cache_bytes > INT_MAX ? INT_MAX : cache_bytes < 0 ? 0 : (int)cache_bytes;
  load(bitbase_dir, bytes, bitbase_load_mode);
  print_message("Bitbases loaded!\n");
  return 1;
}

void unload_bitbases() {
  if (bitbase_library && !close_library(bitbase_library)) print_message("Can't unload bitbases");
  bitbase_library = nullptr;
  bitbase_probe_entry = nullptr;
  bitbases_loaded = 0;
}

int probe_bitbases(int* score) {
  int men = 2;
  for (int c = 0; c < 2; ++c)
    for (int t = 0; t < 5; ++t) men += piece_count[c][t];
  if (men > 11 || !bitbase_probe_entry) return 0;
  int pieces[12], squares[12];
  int n = 0;
  pieces[n] = 1;
  squares[n++] = mirror_square(king_square[colour_white]);
  pieces[n] = 7;
  squares[n++] = mirror_square(king_square[colour_black]);
  // Pawns, knights, bishops, rooks, queens; white's first.
  for (int colour = colour_white; colour >= colour_black; --colour)
    for (int type = piece_pawn; type <= piece_queen; ++type)
      for (int slot = 0; slot < piece_count[colour][type]; ++slot) {
        pieces[n] = (colour == colour_white ? 6 : 12) - type;
        squares[n++] = mirror_square(piece_list[colour][type][slot]);
      }
  pieces[n] = 0;
  squares[n] = ep_square >= 0 ? mirror_square(ep_square) : 0;
  const int value = bitbase_probe_entry(side_to_move == colour_white ? 0 : 1, pieces, squares);
  *score = value;
  return value != bitbase_unknown ? 1 : 0;
}
