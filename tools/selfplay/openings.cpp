/*
 * Splits each line at blanks into at most six fields and joins those it keeps with single spaces;
 * legality is left to the caller.
 */
#include "tools/selfplay/openings.h"

#include <cctype>
#include <cstdio>
#include <cstring>

namespace {

bool all_digits(const char* s) {
  if (!*s) return false;
  for (; *s; ++s)
    if (!std::isdigit((unsigned char)*s)) return false;
  return true;
}

}  // namespace

int read_openings(const char* path, std::vector<std::string>* out) {
  FILE* f = std::fopen(path, "r");
  if (!f) return -1;
  char line[1024];
  int count = 0;
  while (std::fgets(line, sizeof line, f)) {
    char* fields[6];
    int n = 0;
    char* save = nullptr;
    for (char* w = strtok_r(line, " \t\r\n", &save); w && n < 6; w = strtok_r(nullptr, " \t\r\n", &save))
      fields[n++] = w;
    if (n == 0 || fields[0][0] == '#') continue;
    std::string fen;
    // The counters count only as a pair: "0 1" after four fields keeps six, "bm e4;" keeps four; a
    // shorter line keeps what it has.
    const int kept = n >= 6 && all_digits(fields[4]) && all_digits(fields[5]) ? 6 : (n < 4 ? n : 4);
    for (int i = 0; i < kept; ++i) {
      if (i) fen += ' ';
      fen += fields[i];
    }
    out->push_back(fen);
    ++count;
  }
  std::fclose(f);
  return count;
}
