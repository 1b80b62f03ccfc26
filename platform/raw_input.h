// The system's side of reading standard input, under the line reader of
// line_reader.cpp.
#pragma once

// 1 when bytes wait in standard input (or its end is reached), so that
// raw_input_read returns without blocking.
int raw_input_ready();
// Reads at most size bytes; blocks until there are some. The count, or 0 at
// the end of input (and on a read error).
long raw_input_read(char* out, long size);
