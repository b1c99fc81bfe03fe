// SPDX-FileCopyrightText: 2026 The Varnel developers
// SPDX-License-Identifier: MIT
//
// The programs' own `operator new`, linked into the window, varnel-batch
// and the benchmarks that stand for them (not into the core library, so
// that a program embedding the core keeps its own allocator).
//
// A book-sized block is a mapping of its own, on a 2 MiB boundary, rounded
// up to whole 2 MiB pages and marked for huge pages, so that faulting it in
// costs a few huge-page faults instead of one fault per 4 KiB page, and is
// given back to the system when freed. Advising only the whole huge pages
// inside a block that malloc placed anywhere (what PreferHugePages can do)
// leaves up to 2 MiB at each end in small pages; on the virtual machines we
// measure, a small-page fault of fresh memory costs about 15 microseconds,
// so those ends cost several milliseconds a buffer. Taking the blocks from
// malloc on a 2 MiB boundary instead (posix_memalign) kept malloc from
// reusing the memory they were freed to: a text doubled up to the editor's
// capacity peaked at 2.6 GB instead of 1.6 GB; as mappings of their own it
// peaks at 1.1 GB.
// A freed big block is kept for the next one, up to a few hundred
// megabytes: memory the system has taken back costs about a millisecond a
// megabyte to touch again here, and the window's commands, which come
// seconds apart, would pay that for every book-sized buffer each time.
// Every other block is malloc's and freed with free(), so the standard
// library's own operators, which code built elsewhere may call, take and
// free the same blocks.
#include <sys/mman.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <new>

namespace {

constexpr std::size_t kHugePage = std::size_t{1} << 21;
// Below this a block is left to malloc as it is: rounding up to whole huge
// pages would waste too much of it.
constexpr std::size_t kBigBlock = std::size_t{4} << 20;

// The big blocks alive, so that delete can tell them from malloc's: a
// pointer that is not on a 2 MiB boundary is malloc's without a look here.
// When every place is taken, a new big block is malloc's too.
constexpr int kPlaces = 64;
std::atomic<void*> g_blocks[kPlaces];
std::atomic<std::size_t> g_sizes[kPlaces];

bool OnHugePage(const void* p) {
    return reinterpret_cast<std::uintptr_t>(p) % kHugePage == 0;
}

// Freed big blocks kept for reuse: at most kKept of them, kKeptBytes in all.
constexpr int kKept = 8;
constexpr std::size_t kKeptBytes = std::size_t{256} << 20;
struct Kept {
    void* p = nullptr;
    std::size_t size = 0;
};
std::mutex g_keptLock;  // takes no memory of its own
Kept g_kept[kKept];

// The smallest kept block of at least `whole` bytes, taken out of the
// keeping, or {}.
Kept TakeKept(std::size_t whole) {
    std::lock_guard lock(g_keptLock);
    int best = -1;
    for (int k = 0; k < kKept; ++k)
        if (g_kept[k].p && g_kept[k].size >= whole && (best < 0 || g_kept[k].size < g_kept[best].size))
            best = k;
    if (best < 0) return {};
    const Kept taken = g_kept[best];
    g_kept[best] = {};
    return taken;
}

// Keeps the freed block, giving back smaller kept ones to make room for
// it; a block no smaller one's leaving makes room for is given back.
void KeepOrUnmap(void* p, std::size_t size) {
    Kept leaving[kKept];
    int left = 0;
    bool kept = false;
    if (size <= kKeptBytes) {
        std::lock_guard lock(g_keptLock);
        for (;;) {
            std::size_t held = 0;
            int free = -1, smallest = -1;
            for (int k = 0; k < kKept; ++k) {
                held += g_kept[k].size;
                if (!g_kept[k].p) {
                    free = k;
                } else if (smallest < 0 || g_kept[k].size < g_kept[smallest].size) {
                    smallest = k;
                }
            }
            if (free >= 0 && held + size <= kKeptBytes) {
                g_kept[free] = {p, size};
                kept = true;
                break;
            }
            if (smallest < 0 || g_kept[smallest].size >= size) break;
            leaving[left++] = g_kept[smallest];
            g_kept[smallest] = {};
        }
    }
    for (int k = 0; k < left; ++k) ::munmap(leaving[k].p, leaving[k].size);
    if (!kept) ::munmap(p, size);
}

// Puts `p` of `whole` bytes in the register of live blocks; false when
// every place is taken.
bool Register(void* p, std::size_t whole) {
    for (int k = 0; k < kPlaces; ++k) {
        void* empty = nullptr;
        if (g_blocks[k].compare_exchange_strong(empty, p)) {
            g_sizes[k].store(whole);
            return true;
        }
    }
    return false;
}

// A kept block, or a fresh mapping of whole huge pages on a 2 MiB
// boundary, or nullptr.
void* MapBig(std::size_t size) {
    const std::size_t whole = (size + kHugePage - 1) & ~(kHugePage - 1);
    if (whole < size || whole + kHugePage < whole) return nullptr;  // wrapped around
    if (const Kept kept = TakeKept(whole); kept.p) {
        if (Register(kept.p, kept.size)) return kept.p;
        ::munmap(kept.p, kept.size);
        return std::malloc(size);
    }
    void* raw =
        ::mmap(nullptr, whole + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED) return nullptr;
    // Keep the 2 MiB-aligned part; give back what lies before and after it.
    const auto begin = reinterpret_cast<std::uintptr_t>(raw);
    const auto aligned = (begin + kHugePage - 1) & ~(kHugePage - 1);
    if (aligned > begin) ::munmap(raw, aligned - begin);
    const std::size_t after = begin + whole + kHugePage - (aligned + whole);
    if (after > 0) ::munmap(reinterpret_cast<void*>(aligned + whole), after);
    void* p = reinterpret_cast<void*>(aligned);
    // Only a hint: where huge pages are not offered, nothing changes.
    ::madvise(p, whole, MADV_HUGEPAGE);
    if (Register(p, whole)) return p;
    ::munmap(p, whole);
    return std::malloc(size);
}

void* Allocate(std::size_t size) noexcept {
    if (size < kBigBlock) return std::malloc(size ? size : 1);
    return MapBig(size);
}

void Free(void* p) noexcept {
    if (OnHugePage(p)) {
        for (int k = 0; k < kPlaces; ++k) {
            if (g_blocks[k].load() != p) continue;
            const std::size_t whole = g_sizes[k].load();
            g_blocks[k].store(nullptr);
            KeepOrUnmap(p, whole);
            return;
        }
    }
    std::free(p);
}

}  // namespace

void* operator new(std::size_t size) {
    for (;;) {
        if (void* p = Allocate(size)) return p;
        const std::new_handler handler = std::get_new_handler();
        if (!handler) throw std::bad_alloc();
        handler();
    }
}

void* operator new[](std::size_t size) {
    return ::operator new(size);
}

void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return ::operator new(size);
    } catch (...) {
        return nullptr;
    }
}

void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return ::operator new(size, std::nothrow);
}

void operator delete(void* p) noexcept {
    Free(p);
}

void operator delete[](void* p) noexcept {
    Free(p);
}

void operator delete(void* p, std::size_t) noexcept {
    Free(p);
}

void operator delete[](void* p, std::size_t) noexcept {
    Free(p);
}

void operator delete(void* p, const std::nothrow_t&) noexcept {
    Free(p);
}

void operator delete[](void* p, const std::nothrow_t&) noexcept {
    Free(p);
}
