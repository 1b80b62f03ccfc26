// The processor check of the x86-64 builds. This file is compiled for plain
// x86-64 whatever the build's level (CMakeLists.txt), so that the check
// runs on any processor and can say what is missing, where the build's own
// code would end on the first instruction the processor lacks.
#include <cstdio>
#include <cstdlib>

#include "platform/build.h"
#include "platform/cpu.h"

#if !defined(VELMORA_BUILD_LEVEL)
#error "VELMORA_BUILD_LEVEL names the build's instruction level (CMakeLists.txt)"
#endif

int build_instruction_level() { return VELMORA_BUILD_LEVEL; }

int cpu_instruction_level() {
#if defined(__x86_64__)
  unsigned a, b, c, d;
  if (!__get_cpuid(1, &a, &b, &c, &d)) return cpu_level_portable;
  const bool sse3 = c & 1, ssse3 = (c >> 9) & 1, fma = (c >> 12) & 1, sse41 = (c >> 19) & 1, sse42 = (c >> 20) & 1,
             popcnt = (c >> 23) & 1, osxsave = (c >> 27) & 1, avx = (c >> 28) & 1;
  if (!(sse3 && ssse3 && sse41 && popcnt)) return cpu_level_portable;
  if (!(sse42 && fma && osxsave && avx) || __get_cpuid_max(0, nullptr) < 7) return cpu_level_sse41;
  unsigned xcr0_low, xcr0_high;
  __asm__("xgetbv" : "=a"(xcr0_low), "=d"(xcr0_high) : "c"(0));
  if ((xcr0_low & 6) != 6) return cpu_level_sse41;  // the system does not keep the AVX registers
  __cpuid_count(7, 0, a, b, c, d);
  const bool bmi1 = (b >> 3) & 1, avx2 = (b >> 5) & 1, bmi2 = (b >> 8) & 1;
  return bmi1 && avx2 && bmi2 ? cpu_level_avx2 : cpu_level_sse41;
#else
  return cpu_level_portable;
#endif
}

const char* cpu_level_error(int build_level, int processor_level) {
  if (processor_level >= build_level) return nullptr;
  if (build_level == cpu_level_avx2 && processor_level == cpu_level_sse41)
    return build_windows ? "Error: this processor lacks the AVX2, FMA and BMI2 instructions this Velmora build needs; "
                           "use the SSE4.1 build, velmora-popcnt.exe.\n"
                         : "Error: this processor lacks the AVX2, FMA and BMI2 instructions this Velmora build needs; "
                           "use the SSE4.1 build (cmake -DVELMORA_ARCH=sse41).\n";
  if (build_level == cpu_level_avx2)
    return "Error: this processor lacks the AVX2, FMA, BMI2, SSE4.1 and POPCNT instructions this Velmora build needs; "
           "use the portable build (cmake -DVELMORA_ARCH=portable).\n";
  return "Error: this processor lacks the SSE4.1 and POPCNT instructions this Velmora build needs; use the portable "
         "build (cmake -DVELMORA_ARCH=portable).\n";
}

void check_processor_level() {
  const char* error = cpu_level_error(build_instruction_level(), cpu_instruction_level());
  if (!error) return;
  std::fputs(error, stdout);
  std::fflush(stdout);
  std::_Exit(1);
}
