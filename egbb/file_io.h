// Writing a table to its file and reading a whole file back.
#pragma once
#include "egbb/generate.h"

// Writes dir/NAME.vbb; 1 on success.
int eg_write_table(const char* dir, const eg_table_in_memory& t);
// Reads dir/NAME.vbb whole, checking the header, every block and the
// table's digest; 1 on success.
int eg_read_table(const char* dir, const eg_ending& e, eg_table_in_memory* t);
