// Decimal numbers in command lines, option values and command-line words.
#pragma once

// Reads an optional sign and decimal digits after leading blanks (spaces
// and tabs). A value outside low..high, however many digits it has, is
// clamped to the nearer end, so no input can wrap around. Returns 1 and
// writes *out (and *end, when given, just past the digits) when digits were
// found; returns 0 and leaves both alone otherwise.
int read_clamped_int(const char* text, int low, int high, int* out, const char** end = nullptr);

// The same for a value that is always used: text that is not a number
// counts as 0, which is then clamped like any other value.
int clamped_int_or_zero(const char* text, int low, int high);
