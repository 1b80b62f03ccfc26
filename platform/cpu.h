// Processor features the engine asks the system about at run time.
#pragma once

// 1 when the processor has the aarch64 dot-product extension (AT_HWCAP bit
// 20 from getauxval); 0 on every other processor.
int cpu_has_dot_product();

// 1 when the x86-64 processor has the AVX-VNNI instructions (the compiler's
// reading of CPUID, which also checks that the system keeps the AVX
// registers); 0 on every other processor.
inline int cpu_has_avx_vnni() {
#if defined(__x86_64__)
  return __builtin_cpu_supports("avxvnni") ? 1 : 0;
#else
  return 0;
#endif
}
