/*
 * Implements the heap allocator with malloc and free, and the overflow-checked byte count that
 * pool, array and mesh allocations use.
 */
#include "physics/core/pool.h"

#include <cstdlib>

void* TDefaultAllocator::Alloc(size_t size, int32_t) { return std::malloc(size); }

void TDefaultAllocator::Free(void* block) { std::free(block); }

size_t TRecordBytes(int64_t n, size_t size) {
    if (n <= 0 || size == 0) return 0;
    if (uint64_t(n) > SIZE_MAX / size) return 0;
    return size_t(n) * size;
}
