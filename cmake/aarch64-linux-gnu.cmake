# Cross build for aarch64 Linux with Debian's g++-aarch64-linux-gnu. The
# programs run under qemu-user (package qemu-user), which CMake uses to run
# the test programs; VELMORA_QEMU_CPU picks the processor it emulates (max
# has the dot-product extension, cortex-a53 has not).
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
set(CMAKE_FIND_ROOT_PATH /usr/aarch64-linux-gnu)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(VELMORA_QEMU_CPU "max" CACHE STRING "Processor qemu-aarch64 emulates for the tests")
find_program(VELMORA_QEMU NAMES qemu-aarch64 qemu-aarch64-static)
if(VELMORA_QEMU)
  set(CMAKE_CROSSCOMPILING_EMULATOR "${VELMORA_QEMU};-cpu;${VELMORA_QEMU_CPU};-L;/usr/aarch64-linux-gnu")
endif()
