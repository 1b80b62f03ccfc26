// Bench, the built-in test suite, and the announcement of finished games.
#pragma once

extern const char* const bench_positions[5];
extern const char* const test_positions[25];

void run_bench();
void run_test_suite();
void report_game_result();
