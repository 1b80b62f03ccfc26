// Processor features the engine asks the system about at run time.
#pragma once

#if defined(__x86_64__)
#include <cpuid.h>
#endif

// 1 when the processor has the aarch64 dot-product extension (AT_HWCAP bit
// 20 from getauxval); 0 on every other processor.
int cpu_has_dot_product();

// 1 when the x86-64 processor has the AVX-VNNI instructions (CPUID leaf 7,
// sub-leaf 1, EAX bit 4); 0 on every other processor. Only the AVX2 build
// asks, and it runs only where the system keeps the AVX registers.
inline int cpu_has_avx_vnni() {
#if defined(__x86_64__)
  unsigned a, b, c, d;
  if (__get_cpuid_max(0, nullptr) < 7) return 0;
  __cpuid_count(7, 1, a, b, c, d);
  return (int)((a >> 4) & 1);
#else
  return 0;
#endif
}
