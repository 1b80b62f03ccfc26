// The bitbase library as a program sees it: loaded with dlopen from the
// build, probed with positions written as FEN.
#pragma once
#include <string>
#include <vector>

#include "egbb/rules.h"

struct egbb_library {
  void* handle = nullptr;
  void (*load)(char* path, int cache_bytes, int load_mode) = nullptr;
  int (*probe)(int player, int* pieces, int* squares) = nullptr;
};

// The library of this build (loaded once per test program).
egbb_library& egbb();
// Loads the tables of dir (a copy of the text is passed).
void egbb_load(const std::string& dir, int cache_bytes = 32 << 20, int mode = 1);
// The directory of the bitbases generated for the tests (ends with "/").
std::string egbb_test_dir();
// The directory of a full set of 3- and 4-men files given by the
// environment (VELMORA_EGBB_FULL_DIR), or "" when there is none.
std::string egbb_full_dir();

// Probes a position given as FEN (board, side, en-passant square).
int egbb_probe_fen(const std::string& fen);
// Probes raw lists (at most 12 entries are read; the rest is filled with
// 99 so that reading past the 12th would show).
int egbb_probe_lists(int player, const std::vector<int>& pieces, const std::vector<int>& squares);
// Probes a position of the library's own rules, kings first, with an
// en-passant square (0 for none).
int egbb_probe_position(const eg_position& p, int ep_square = 0);
