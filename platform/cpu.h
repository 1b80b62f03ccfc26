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

// 1 when the x86-64 processor has AVX-512 F, BW and VNNI (CPUID leaf 7,
// sub-leaf 0: EBX bits 16 and 30, ECX bit 11) and the system keeps the
// 512-bit and mask registers (XCR0 bits 5 to 7, with those of the SSE and
// AVX state); 0 on every other processor. The AVX2 build's forward pass
// and accumulator updates ask it.
inline int cpu_has_avx512_vnni() {
#if defined(__x86_64__)
  unsigned a, b, c, d;
  if (__get_cpuid_max(0, nullptr) < 7) return 0;
  __cpuid(1, a, b, c, d);
  if (!((c >> 27) & 1)) return 0;  // no XGETBV
  unsigned xcr0_low, xcr0_high;
  __asm__("xgetbv" : "=a"(xcr0_low), "=d"(xcr0_high) : "c"(0));
  if ((xcr0_low & 0xE6) != 0xE6) return 0;
  __cpuid_count(7, 0, a, b, c, d);
  return (int)(((b >> 16) & 1) && ((b >> 30) & 1) && ((c >> 11) & 1));
#else
  return 0;
#endif
}
