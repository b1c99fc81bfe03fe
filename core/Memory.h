// SPDX-FileCopyrightText: 2026 The Varnel developers
// SPDX-License-Identifier: MIT
#pragma once

#include <malloc.h>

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

}  // namespace varnel
