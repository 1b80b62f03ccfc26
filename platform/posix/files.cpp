#include "platform/files.h"

#include <stdio.h>
#include <string.h>
#include <unistd.h>

int replace_file(const char* from, const char* to) { return rename(from, to) == 0 ? 1 : 0; }

int working_directory(char* out, int size) {
  if (size <= 0 || getcwd(out, (size_t)size) == nullptr) return 0;
  return 1;
}

int seek_file(FILE* file, int64_t offset, int whence) { return fseeko(file, (off_t)offset, whence); }

int64_t tell_file(FILE* file) { return (int64_t)ftello(file); }
