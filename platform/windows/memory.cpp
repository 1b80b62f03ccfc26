/*
 * Blocks of _aligned_malloc must go back through _aligned_free, not free.
 */
#include "platform/memory.h"

#include <malloc.h>

void* allocate_aligned(size_t alignment, size_t size) { return _aligned_malloc(size, alignment); }

void free_aligned(void* block) { _aligned_free(block); }
