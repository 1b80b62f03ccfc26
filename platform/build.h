// What the build targets, as constants the layers above test with plain
// ifs: Windows, or one of the two Android flavours (x86-64 and aarch64).
// A build that is none of these is the Linux build.
#pragma once

#if defined(_WIN32)
constexpr int build_windows = 1;
#else
constexpr int build_windows = 0;
#endif

#if defined(VELMORA_ANDROID)
constexpr int build_android = 1;
#else
constexpr int build_android = 0;
#endif

#if defined(VELMORA_ANDROID) && defined(__aarch64__)
constexpr int build_android_arm64 = 1;
#else
constexpr int build_android_arm64 = 0;
#endif

constexpr int build_android_x86_64 = build_android && !build_android_arm64;

// The aarch64 Android build reads standard input in the UCI loop and in the
// search's polls itself; every other build has the UCI reader thread.
constexpr int build_has_reader_thread = !build_android_arm64;
// The Android builds offer no bitbase options in the UCI dialect and never
// load the bitbase library there.
constexpr int build_has_uci_bitbases = !build_android;
