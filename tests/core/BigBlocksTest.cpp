// SPDX-FileCopyrightText: 2026 The Varnel developers
// SPDX-License-Identifier: MIT
// The programs' operator new (core/BigBlocks.cpp, linked into this test
// program as into the programs): book-sized blocks on huge-page boundaries,
// every block usable to its last byte and freed by every form of delete,
// malloc's blocks that happen to lie on such a boundary freed as malloc's.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <limits>
#include <memory>
#include <new>
#include <string>
#include <vector>

namespace {

constexpr std::size_t kHugePage = std::size_t{1} << 21;

bool OnHugePage(const void* p) {
    return reinterpret_cast<std::uintptr_t>(p) % kHugePage == 0;
}

TEST(BigBlocks, BookSizedBlocksStartOnAHugePageAndSmallOnesAsMallocGivesThem) {
    struct Case {
        std::size_t size;
        bool aligned;
    };
    for (const Case c :
         {Case{0, false}, Case{1000, false}, Case{(std::size_t{4} << 20) - 1, false},
          Case{std::size_t{4} << 20, true}, Case{(std::size_t{4} << 20) + 1, true}, Case{10'485'838, true}}) {
        SCOPED_TRACE(c.size);
        // Several at once, so that later ones come from a heap already cut up.
        std::vector<std::unique_ptr<char[]>> blocks;
        for (int k = 0; k < 3; ++k) {
            blocks.emplace_back(new char[c.size + 1]);
            char* p = blocks.back().get();
            if (c.aligned) {
                EXPECT_TRUE(OnHugePage(p));
            }
            // Usable from the first byte to the last it asked for.
            p[c.size] = 'z';
            p[0] = 'a';
            EXPECT_EQ(p[c.size], c.size == 0 ? 'a' : 'z');
        }
        // A small block between two big ones, freed in between.
        auto* small = new int(7);
        blocks.erase(blocks.begin() + 1);
        delete small;
    }
}

TEST(BigBlocks, MallocsBlocksOnAHugePageBoundaryAndBlocksPastTheRegisterAreMallocs) {
    // A small block malloc happens to place on a 2 MiB boundary, as a small
    // new may get by chance, is given back to malloc (the program aborts if
    // it is not).
    void* volatile aligned = std::aligned_alloc(kHugePage, 64);
    ASSERT_NE(aligned, nullptr);
    ::operator delete(aligned);
    // More big blocks alive at once than the register of mappings holds.
    std::vector<std::unique_ptr<char[]>> blocks;
    for (int k = 0; k < 80; ++k) blocks.emplace_back(new char[std::size_t{4} << 20]);
    for (auto& b : blocks) b[0] = 'x';
    EXPECT_EQ(blocks.back()[0], 'x');
    blocks.clear();
    // The register's places are free again.
    std::unique_ptr<char[]> again(new char[std::size_t{5} << 20]);
    EXPECT_TRUE(OnHugePage(again.get()));
}

TEST(BigBlocks, AFreedBigBlockServesTheNextOneItHolds) {
    // Freed big blocks are kept for reuse (smaller kept ones make room for
    // larger): the next request they hold gets the smallest of them, one
    // they cannot hold a fresh block.
    auto at = [](const char* p) { return reinterpret_cast<std::uintptr_t>(p); };
    auto* fifty = new char[50 << 20];
    auto* forty = new char[40 << 20];
    fifty[0] = forty[0] = 'x';
    const std::uintptr_t fiftyAt = at(fifty), fortyAt = at(forty);
    delete[] forty;
    delete[] fifty;
    auto* sixty = new char[60 << 20];
    auto* fortyFive = new char[45 << 20];
    auto* thirty = new char[30 << 20];
    EXPECT_NE(at(sixty), fiftyAt);
    EXPECT_NE(at(sixty), fortyAt);
    EXPECT_EQ(at(fortyFive), fiftyAt) << "the smallest kept block that holds it";
    EXPECT_EQ(at(thirty), fortyAt);
    EXPECT_TRUE(OnHugePage(sixty) && OnHugePage(fortyFive) && OnHugePage(thirty));
    // Reused blocks are whole: written to their last byte asked for.
    fortyFive[(45 << 20) - 1] = thirty[(30 << 20) - 1] = 'y';
    delete[] fortyFive;
    delete[] thirty;
    delete[] sixty;
}

TEST(BigBlocks, TheStandardContainersGetThemToo) {
    std::string text;
    text.reserve(std::size_t{6} << 20);
    EXPECT_TRUE(OnHugePage(text.data()));
    text.assign(std::size_t{6} << 20, 'x');
    text.shrink_to_fit();
    EXPECT_EQ(text.size(), std::size_t{6} << 20);
    EXPECT_EQ(text.back(), 'x');
}

TEST(BigBlocks, ARequestNoMemoryHoldsFailsAsTheStandardSays) {
    // Sizes the compiler cannot see: one that wraps around when rounded up
    // to whole huge pages, and one no machine holds.
    volatile std::size_t wraps = std::numeric_limits<std::size_t>::max() - 100;
    volatile std::size_t tooBig = std::size_t{1} << 60;
    EXPECT_THROW((void)::operator new(wraps), std::bad_alloc);
    EXPECT_THROW((void)::operator new[](tooBig), std::bad_alloc);
    EXPECT_EQ(::operator new(wraps, std::nothrow), nullptr);
    EXPECT_EQ(::operator new[](tooBig, std::nothrow), nullptr);
    // The nothrow form of a block that can be had is one.
    void* p = ::operator new (std::size_t{5} << 20, std::nothrow);
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(OnHugePage(p));
    ::operator delete(p, std::nothrow);
}

}  // namespace
