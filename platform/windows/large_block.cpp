#include <windows.h>

#include "platform/platform.h"

// Committed pages straight from the system: zeroed, aligned to 64 KB.
void* allocate_large_block(size_t size) {
  return VirtualAlloc(nullptr, size, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
}

void free_large_block(void* block) {
  if (block != nullptr) VirtualFree(block, 0, MEM_RELEASE);
}
