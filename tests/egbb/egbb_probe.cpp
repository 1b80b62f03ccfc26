/*
 * Loads the bitbase library with dlopen and turns positions into the piece and square lists its
 * probe entry takes. Both the FEN and the eg_position route put the kings first, add a closing 0
 * and end in egbb_probe_lists. Tables must be loaded with egbb_load before a probe can find them.
 */
#include "tests/egbb/egbb_probe.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <sstream>

egbb_library& egbb() {
  static egbb_library library = [] {
    egbb_library l;
    // On failure both pointers stay null, which callers test before use; the handle is kept until
    // the program ends.
    l.handle = dlopen(VELMORA_EGBB_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    if (l.handle) {
      l.load = (void (*)(char*, int, int))dlsym(l.handle, "load_egbb_xmen");
      l.probe = (int (*)(int, int*, int*))dlsym(l.handle, "probe_egbb_xmen");
    }
    return l;
  }();
  return library;
}

void egbb_load(const std::string& dir, int cache_bytes, int mode) {
  // A failed assertion leaves only this function, so the calling test runs on.
  ASSERT_NE(egbb().load, nullptr) << dlerror();
  std::vector<char> text(dir.begin(), dir.end());
  text.push_back(0);
  egbb().load(text.data(), cache_bytes, mode);
}

std::string egbb_test_dir() { return std::string(VELMORA_EGBB_TEST_DIR) + "/"; }

std::string egbb_full_dir() {
  const char* dir = std::getenv("VELMORA_EGBB_FULL_DIR");
  // A variable set to the empty string counts as unset.
  return dir && *dir ? std::string(dir) + "/" : std::string();
}

int egbb_probe_lists(int player, const std::vector<int>& pieces, const std::vector<int>& squares) {
  int p[16], s[16];
  // Entries 12 to 15 keep 99 however long the lists are.
  for (int i = 0; i < 16; ++i) p[i] = s[i] = 99;
  for (size_t i = 0; i < pieces.size() && i < 12; ++i) p[i] = pieces[i];
  for (size_t i = 0; i < squares.size() && i < 12; ++i) s[i] = squares[i];
  return egbb().probe(player, p, s);
}

int egbb_probe_fen(const std::string& fen) {
  std::istringstream in(fen);
  std::string board, side, castling, ep;
  in >> board >> side >> castling >> ep;
  std::vector<int> pieces, squares;
  int rank = 7, file = 0;
  const std::string letters = "KQRBNPkqrbnp";
  for (char c : board) {
    if (c == '/') {
      --rank;
      file = 0;
    } else if (std::isdigit((unsigned char)c)) {
      file += c - '0';
    } else {
      // The place in letters gives the code: K is 1, P is 6, k is 7, p is 12.
      pieces.push_back((int)letters.find(c) + 1);
      squares.push_back(rank * 8 + file);
      ++file;
    }
  }
  // Kings first, as the engine sends them.
  for (int want : {7, 1})
    for (size_t i = 0; i < pieces.size(); ++i)
      if (pieces[i] == want) {
        // The insertion shifts the old entry to i + 1, which is then erased. Black's king moves
        // first, so white's ends up in front of it.
        pieces.insert(pieces.begin(), pieces[i]);
        squares.insert(squares.begin(), squares[i]);
        pieces.erase(pieces.begin() + i + 1);
        squares.erase(squares.begin() + i + 1);
        break;
      }
  pieces.push_back(0);
  // The terminator's square carries the en-passant square: b6 gives 5 * 8 + 1 = 41, and "-" gives
  // 0.
  squares.push_back(ep.size() == 2 ? (ep[1] - '1') * 8 + (ep[0] - 'a') : 0);
  return egbb_probe_lists(side == "b" ? 1 : 0, pieces, squares);
}

int egbb_probe_position(const eg_position& p, int ep_square) {
  std::vector<int> pieces, squares;
  for (int want : {1, 7})
    for (int i = 0; i < p.men; ++i)
      if (p.code[i] == want) pieces.push_back(want), squares.push_back(p.square[i]);
  for (int i = 0; i < p.men; ++i)
    if (p.code[i] != 1 && p.code[i] != 7) pieces.push_back(p.code[i]), squares.push_back(p.square[i]);
  pieces.push_back(0);
  squares.push_back(ep_square);
  return egbb_probe_lists(p.side, pieces, squares);
}
