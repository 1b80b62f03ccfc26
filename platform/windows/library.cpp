/*
 * Loads libraries and lists directories through the Windows API, passing module handles as plain
 * pointers.
 */
#include "platform/library.h"

#include <stdio.h>
#include <windows.h>

void* open_library(const char* path) { return (void*)LoadLibraryA(path); }

void* library_entry(void* library, const char* name) { return (void*)GetProcAddress((HMODULE)library, name); }

int close_library(void* library) { return FreeLibrary((HMODULE)library) != 0 ? 1 : 0; }

// The pattern is the directory, a backslash and "*.*".
int list_directory(const char* dir, void (*each)(const char* name, void* context), void* context) {
  char pattern[260];
  snprintf(pattern, sizeof pattern, "%s\\*.*", dir);
  WIN32_FIND_DATAA entry;
  HANDLE find = FindFirstFileA(pattern, &entry);
  if (find == INVALID_HANDLE_VALUE) return 0;
  // FindFirstFileA has already filled the first entry, so it is handed over before the next is
  // asked for; "." and ".." are passed too.
  do each(entry.cFileName, context);
  while (FindNextFileA(find, &entry));
  FindClose(find);
  return 1;
}
