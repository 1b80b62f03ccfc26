/*
 * Implements the file calls over the Windows API and C runtime, with 64-bit offsets.
 */
#include "platform/files.h"

#include <direct.h>
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

int replace_file(const char* from, const char* to) {
  // Write-through returns only once the move is on disk; without the copy flag, a move to another
  // volume fails.
  return MoveFileExA(from, to, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) ? 1 : 0;
}

int working_directory(char* out, int size) {
  if (size <= 0 || _getcwd(out, size) == nullptr) return 0;
  return 1;
}

int seek_file(FILE* file, int64_t offset, int whence) { return _fseeki64(file, offset, whence); }

int64_t tell_file(FILE* file) { return _ftelli64(file); }

FILE* open_regular_file(const char* path) {
  // Devices such as "CON" or "NUL" open like files: only a regular file is kept.
  const int fd = _open(path, _O_RDONLY | _O_BINARY);
  if (fd < 0) return nullptr;
  struct _stat64 st;
  if (_fstat64(fd, &st) != 0 || !(st.st_mode & _S_IFREG)) {
    _close(fd);
    return nullptr;
  }
  FILE* file = _fdopen(fd, "rb");
  // After success fclose also closes the descriptor; only a failure leaves it to close here.
  if (!file) _close(fd);
  return file;
}
