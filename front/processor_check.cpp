// The processor check of the program, before any other of its code: a
// constructor of the first priority a program may use runs before every
// other constructor (any of which may hold the build's instructions), and
// before main. It is linked into the program alone, not into the core
// library that the tests and the network library share, and, like the
// check, compiled for plain x86-64 (CMakeLists.txt).
#include "platform/cpu.h"

__attribute__((constructor(101))) static void check_processor_first() { check_processor_level(); }
