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

// The instruction levels of the x86-64 builds, lowest first: the portable
// build (plain x86-64), the SSE4.1 build (SSE4.1 and POPCNT, with the SSE3
// and SSSE3 that SSE4.1 brings) and the AVX2 build (AVX2, FMA, BMI1 and
// BMI2 besides, with the system keeping the AVX registers).
enum cpu_level : int { cpu_level_portable = 0, cpu_level_sse41 = 1, cpu_level_avx2 = 2 };
// The highest level the processor runs (CPUID, and XGETBV for the AVX
// state); cpu_level_portable on every processor that is not x86-64.
int cpu_instruction_level();
// The level this build's engine code is compiled for.
int build_instruction_level();
// The one-line error (with its line end) of a build of build_level on a
// processor of processor_level: which instructions are missing and which
// build to use instead; nullptr when the processor runs the build.
const char* cpu_level_error(int build_level, int processor_level);
// Prints that error on standard output and ends the process with status 1
// when the processor cannot run this build; returns otherwise. It runs
// before any other code of the program (front/processor_check.cpp), and is
// compiled for plain x86-64 itself.
void check_processor_level();
