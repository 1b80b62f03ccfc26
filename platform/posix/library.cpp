#include "platform/library.h"

#include <dirent.h>
#include <dlfcn.h>
#include <string.h>
#include <sys/stat.h>

void* open_library(const char* path) {
  // The loader opens the file without O_NONBLOCK, so a FIFO would keep it
  // waiting: a file named by its path is loaded only when it is a regular
  // file (a bare name is left to the loader's search).
  struct stat st;
  if (strchr(path, '/') && (stat(path, &st) != 0 || !S_ISREG(st.st_mode))) return nullptr;
  return dlopen(path, RTLD_LAZY);
}

void* library_entry(void* library, const char* name) { return dlsym(library, name); }

int close_library(void* library) { return dlclose(library) == 0 ? 1 : 0; }

int list_directory(const char* dir, void (*each)(const char* name, void* context), void* context) {
  DIR* d = opendir(dir);
  if (!d) return 0;
  while (const dirent* entry = readdir(d)) each(entry->d_name, context);
  closedir(d);
  return 1;
}
