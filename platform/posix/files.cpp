/*
 * Implements the file calls over POSIX, turning success into 1 and failure into 0 or null.
 */
#include "platform/files.h"

#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

// An existing target is replaced in one step; a rename across file systems fails and gives 0.
int replace_file(const char* from, const char* to) { return rename(from, to) == 0 ? 1 : 0; }

int working_directory(char* out, int size) {
  if (size <= 0 || getcwd(out, (size_t)size) == nullptr) return 0;
  return 1;
}

int seek_file(FILE* file, int64_t offset, int whence) { return fseeko(file, (off_t)offset, whence); }

int64_t tell_file(FILE* file) { return (int64_t)ftello(file); }

FILE* open_regular_file(const char* path) {
  // Without O_NONBLOCK, opening a FIFO waits for a writer.
  const int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return nullptr;
  struct stat st;
  const int flags = fcntl(fd, F_GETFL);
  // The open descriptor is checked, not the path, so the file tested is the file read.
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    close(fd);
    return nullptr;
  }
  FILE* file = fdopen(fd, "rb");
  // The stream owns the descriptor only once fdopen succeeds.
  if (!file) close(fd);
  return file;
}
