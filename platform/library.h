// Run-time loading of a shared library and listing of a directory.
#pragma once

// The library at path, or null when it cannot be loaded (also when path
// names no regular file; the loading never waits on a FIFO).
void* open_library(const char* path);
// The address of a named entry point, or null.
void* library_entry(void* library, const char* name);
// 1 when the library was released.
int close_library(void* library);

// Calls each(name, context) for every entry of the directory; 0 when the
// directory cannot be listed.
int list_directory(const char* dir, void (*each)(const char* name, void* context), void* context);
