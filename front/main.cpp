// Program entry: the command line, the engine's keys, then the dialect that
// the first input word chooses.
#include <cstdio>

#include "board/keys.h"
#include "front/startup.h"
#include "platform/build.h"

int main(int argc, char** argv) {
  parse_command_line(argc, argv);
  generate_zobrist_keys();
  // The aarch64 Android build reads standard input unbuffered.
  if (build_android_arm64) std::setbuf(stdin, nullptr);
  choose_front_end();
  return 0;
}
