#include "platform/files.h"

#include <direct.h>
#include <windows.h>

int replace_file(const char* from, const char* to) {
  return MoveFileExA(from, to, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) ? 1 : 0;
}

int working_directory(char* out, int size) {
  if (size <= 0 || _getcwd(out, size) == nullptr) return 0;
  return 1;
}

int seek_file(FILE* file, int64_t offset, int whence) { return _fseeki64(file, offset, whence); }

int64_t tell_file(FILE* file) { return _ftelli64(file); }
