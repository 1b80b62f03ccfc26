#include "platform/library.h"

#include <dirent.h>
#include <dlfcn.h>

void* open_library(const char* path) { return dlopen(path, RTLD_LAZY); }

void* library_entry(void* library, const char* name) { return dlsym(library, name); }

int close_library(void* library) { return dlclose(library) == 0 ? 1 : 0; }

int list_directory(const char* dir, void (*each)(const char* name, void* context), void* context) {
  DIR* d = opendir(dir);
  if (!d) return 0;
  while (const dirent* entry = readdir(d)) each(entry->d_name, context);
  closedir(d);
  return 1;
}
