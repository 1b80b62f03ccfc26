// The thin layer over the operating system. One implementation per system
// lives in its own folder (platform/posix/ on Linux).
#pragma once
#include <cstdint>

// Milliseconds of a monotonic clock.
uint64_t now_ms();
// 1 when standard input holds data that can be read now, else 0.
int input_waiting();
// Sleeps for about one millisecond.
void sleep_one_ms();
