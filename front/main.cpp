// Program entry: draws the keys and waits for the first word that chooses a
// dialect. The dialect loops are not part of this build yet.
#include <cstdio>
#include <cstring>

#include "board/keys.h"

int main() {
  generate_zobrist_keys();
  char line[8192];
  while (std::fgets(line, sizeof line, stdin)) {
    char word[16] = {};
    if (std::sscanf(line, "%15s", word) != 1) continue;
    if (!std::strcmp(word, "quit")) {
      std::printf("Bye!\n");
      return 0;
    }
    if (!std::strcmp(word, "uci") || !std::strcmp(word, "xboard") || !std::strcmp(word, "console")) {
      std::printf("The %s dialect is not available in this build yet.\n", word);
      return 0;
    }
  }
  return 0;
}
