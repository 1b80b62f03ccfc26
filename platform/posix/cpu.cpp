/*
 * Tests bit 20 of the kernel's capability word on AArch64; other processors get 0.
 */
#include "platform/cpu.h"

#if defined(__aarch64__)
#include <sys/auxv.h>
#endif

int cpu_has_dot_product() {
#if defined(__aarch64__)
  return (getauxval(AT_HWCAP) >> 20) & 1 ? 1 : 0;
#else
  return 0;
#endif
}
