#include "platform/memory.h"

#include <cstdlib>

// aligned_alloc wants the size as a multiple of the alignment.
void* allocate_aligned(size_t alignment, size_t size) {
  return std::aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment);
}

void free_aligned(void* block) { std::free(block); }
