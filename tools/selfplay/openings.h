// The start positions of self-play games: a file of FEN or EPD lines.
#pragma once
#include <string>
#include <vector>

// Reads the positions of a file, one a line: the first four fields
// (placement, side, castling, en passant) and the two move counters when
// they follow as numbers; EPD operations after them are dropped. Empty
// lines and lines starting with '#' are skipped. Returns the number of
// positions read, or -1 when the file cannot be read.
int read_openings(const char* path, std::vector<std::string>* out);
