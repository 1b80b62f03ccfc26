// Aligned blocks from the heap (Windows' runtime has no aligned_alloc).
#pragma once
#include <cstddef>

// A block of size bytes at a multiple of alignment (a power of two), or null.
void* allocate_aligned(size_t alignment, size_t size);
// Releases a block of allocate_aligned (null does nothing).
void free_aligned(void* block);
