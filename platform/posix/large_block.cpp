#include <sys/mman.h>

#include <cstdint>

#include "platform/platform.h"

namespace {

constexpr size_t huge_page = size_t{2} << 20;

// Stored just below the block: the mapping it came from.
struct mapping_record {
  void* base;
  size_t length;
};

}  // namespace

void* allocate_large_block(size_t size) {
  // Room for the record below the block and for aligning it to a huge page.
  const size_t length = size + huge_page + sizeof(mapping_record);
  void* base = mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (base == MAP_FAILED) return nullptr;
  const uintptr_t first = (uintptr_t)base + sizeof(mapping_record);
  const uintptr_t block = (first + huge_page - 1) & ~(uintptr_t)(huge_page - 1);
#if defined(MADV_HUGEPAGE)
  madvise((void*)block, size, MADV_HUGEPAGE);
#endif
  mapping_record* record = (mapping_record*)(block - sizeof(mapping_record));
  record->base = base;
  record->length = length;
  return (void*)block;
}

void free_large_block(void* block) {
  if (block == nullptr) return;
  const mapping_record* record = (const mapping_record*)((uintptr_t)block - sizeof(mapping_record));
  munmap(record->base, record->length);
}
