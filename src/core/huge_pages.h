#pragma once

#include <sys/mman.h>

#include <cstddef>
#include <cstdint>

namespace quillon {

// Asks the kernel to back the whole 2 MB pages inside a large buffer with
// huge pages before it is first written. A fresh multi-megabyte buffer
// (a capture, a search's working copy) otherwise takes one page fault per
// 4 KB, which on some machines costs more than the work done in it.
inline void PreferHugePages(void* data, size_t size) {
  constexpr uintptr_t kHuge = uintptr_t{2} << 20;
  uintptr_t begin = (reinterpret_cast<uintptr_t>(data) + kHuge - 1) & ~(kHuge - 1);
  uintptr_t end = (reinterpret_cast<uintptr_t>(data) + size) & ~(kHuge - 1);
  if (end > begin) madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
}

// Gives the pages of a fresh buffer about to be written whole their memory
// now, in one call, rather than one fault at a time as they are first
// written (a fault costs many microseconds in a virtual machine). Kernels
// before 5.14 ignore it.
inline void PopulatePages(void* data, size_t size) {
  constexpr uintptr_t kPage = 4096;
  uintptr_t begin = reinterpret_cast<uintptr_t>(data) & ~(kPage - 1);
  uintptr_t end = reinterpret_cast<uintptr_t>(data) + size;
  if (size > 0) madvise(reinterpret_cast<void*>(begin), end - begin, MADV_POPULATE_WRITE);
}

}  // namespace quillon
