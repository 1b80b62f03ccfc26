// The processor check at start-up, over pipes: the program run on emulated
// processors (qemu-user's x86-64 models) without the build's instructions
// prints one line naming the build to use and ends with status 1, before
// any of its own code could use them; on a processor that has them it
// starts as usual.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

#include "platform/cpu.h"
#include "tests/support/engine_process.h"

namespace {

// The level the tests (and with them the program) are compiled for.
constexpr int compiled_level =
#if defined(__AVX2__)
    cpu_level_avx2;
#elif defined(__SSE4_1__)
    cpu_level_sse41;
#else
    cpu_level_portable;
#endif

std::string find_qemu() {
  for (const char* dir : {"/usr/bin", "/usr/local/bin", "/bin"}) {
    const std::string path = std::string(dir) + "/qemu-x86_64";
    if (access(path.c_str(), X_OK) == 0) return path;
  }
  return "";
}

TEST(ProcessorCheck, BuildLevelIsTheCompiledOne) { EXPECT_EQ(build_instruction_level(), compiled_level); }

// Every pair of build and processor level: an error for each processor
// below the build, naming the build one level down or the portable one.
TEST(ProcessorCheck, ErrorNamesTheBuildToUse) {
  for (int build = cpu_level_portable; build <= cpu_level_avx2; ++build)
    for (int processor = cpu_level_portable; processor <= cpu_level_avx2; ++processor) {
      const char* error = cpu_level_error(build, processor);
      if (processor >= build) {
        EXPECT_EQ(error, nullptr) << build << " on " << processor;
        continue;
      }
      ASSERT_NE(error, nullptr) << build << " on " << processor;
      const std::string text = error;
      EXPECT_EQ(text.rfind("Error: this processor lacks ", 0), 0u) << text;
      EXPECT_EQ(text.find('\n'), text.size() - 1) << "one line: " << text;
      const bool sse41_build_fits = processor == cpu_level_sse41;
      EXPECT_NE(text.find(sse41_build_fits ? "use the SSE4.1 build" : "use the portable build"), std::string::npos)
          << text;
      EXPECT_NE(text.find(build == cpu_level_avx2 ? "AVX2" : "SSE4.1"), std::string::npos) << text;
    }
}

// The machine that runs the tests runs the build.
TEST(ProcessorCheck, ThisProcessorRunsTheBuild) { EXPECT_GE(cpu_instruction_level(), compiled_level); }

TEST(ProcessorCheck, EmulatedProcessorsWithoutTheInstructionsGetTheError) {
  if (std::getenv("VELMORA_PROGRAM")) GTEST_SKIP() << "another build's program, already run under its emulator";
#if defined(VELMORA_SANITIZED) || !defined(__x86_64__)
  GTEST_SKIP() << "qemu-user runs the plain x86-64 build of the program";
#endif
  const std::string qemu = find_qemu();
  if (qemu.empty()) GTEST_SKIP() << "qemu-x86_64 (package qemu-user) is not installed";
  struct model {
    const char* name;
    int level;
  } const models[] = {
      {"qemu64", cpu_level_portable},    // SSE3 only
      {"core2duo", cpu_level_portable},  // SSSE3, no SSE4.1
      {"Nehalem", cpu_level_sse41},      // SSE4.2 and POPCNT, no AVX
      {"Haswell", cpu_level_avx2},
  };
  for (const model& m : models) {
    engine_process e({"-cpu", m.name, velmora_program()}, make_temp_dir(), qemu);
    if (m.level < compiled_level) {
      const std::vector<std::string> out = e.read_all();
      std::string expected = cpu_level_error(compiled_level, m.level);
      expected.pop_back();
      EXPECT_EQ(out, std::vector<std::string>({expected})) << m.name;
      EXPECT_EQ(e.wait_exit(), 1) << m.name;
    } else {
      e.send("uci");
      std::string line;
      EXPECT_TRUE(e.read_until("uciok", &line)) << m.name;
      e.send("quit");
      EXPECT_EQ(e.wait_exit(), 0) << m.name;
    }
  }
}

}  // namespace
