// SPDX-FileCopyrightText: 2026 The Varnel developers
// SPDX-License-Identifier: MIT
#pragma once

#include <malloc.h>
#include <sys/mman.h>

#include <cstddef>
#include <cstdint>

namespace varnel {

// Every command on a book, and every open and save, allocates and frees a
// few buffers of the book's size. By default each of those large blocks is mapped afresh and given
// back to the system when freed, so every command pays again for faulting
// in new pages (about half the time of a whole command on a 10 MB book).
// Keeping freed memory in the heap lets the next command reuse it; the heap
// then stays at the size the largest command needed.
inline void KeepLargeBuffers() {
    mallopt(M_MMAP_THRESHOLD, 1 << 30);
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
}

// Asks for the untouched memory [p, p + size) to be backed by huge pages
// where whole ones fit: a book-sized buffer is then faulted in a few steps
// rather than one per 4 KiB page. Only a hint; nothing changes where the
// system does not offer them.
inline void PreferHugePages(void* p, std::size_t size) {
    constexpr std::uintptr_t kHuge = std::uintptr_t{1} << 21;
    const auto begin = (reinterpret_cast<std::uintptr_t>(p) + kHuge - 1) & ~(kHuge - 1);
    const auto end = (reinterpret_cast<std::uintptr_t>(p) + size) & ~(kHuge - 1);
    if (end > begin) ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
}

}  // namespace varnel
