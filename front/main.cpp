// Program entry: the command line, the engine's keys, then the dialect that
// the first input word chooses.
#include "board/keys.h"
#include "front/startup.h"

int main(int argc, char** argv) {
  parse_command_line(argc, argv);
  generate_zobrist_keys();
  choose_front_end();
  return 0;
}
