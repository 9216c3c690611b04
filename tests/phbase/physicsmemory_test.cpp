/*
 * Checks the memory layer's allocation, failure and byte routines, and the string helpers built
 * for the same library. CountingMemory records the blocks that pass through the hooks, and a
 * custom hook that refuses big requests provokes the out-of-memory error. The remaining tests call
 * static functions on small buffers and compare results byte by byte.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "phbase/countingmemory.h"
#include "phbase/librarytest.h"
#include "phbase/memory/physicsmemory.h"
#include "phbase/string/physicsstring.h"
#include "phbase/system/basesystem.h"

namespace {

// Four recorded frees for four sizes show that size 0 also yields a real block, as the two null
// frees leave no record.
TEST(PhysicsMemory, BlocksAreAlignedAndNullFreesDoNothing) {
    CountingMemory memory;
    for (size_t size : {0u, 1u, 17u, 100u}) {
        void* p = PhysicsMemory::allocate(size, MEMCLASS_CONTAINER);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(p) % 16, 0u);
        PhysicsMemory::deallocateSized(p, size, MEMCLASS_CONTAINER);
    }
    PhysicsMemory::deallocate(nullptr);
    PhysicsMemory::deallocateSized(nullptr, 12, MEMCLASS_WORLD);
    EXPECT_EQ(memory.frees.size(), 4u);
    EXPECT_EQ(memory.mismatchedFrees, 0);
}

// Refuses requests from 1 MiB (1 << 20) up and forwards smaller ones to the default hooks, so the
// library can still allocate while it reports the error. Its blocks come from the default
// allocator and therefore pair with the default free.
void* refuseLargeBlocks(size_t size, MemoryClass memoryClass) {
    return size >= (1u << 20) ? nullptr : PhysicsMemory::getDefaultHooks().allocate(size, memoryClass);
}

TEST(PhysicsMemoryDeathTest, RunningOutOfMemoryIsAnError) {
    StartLibraryQuietly();
    PhysicsMemoryHooks hooks = {refuseLargeBlocks, PhysicsMemory::getDefaultHooks().free};
    PhysicsMemory::setHooks(&hooks);
    // The 1 GiB request ends the child process; this one goes on to reset the hooks and quit.
    EXPECT_DEATH(PhysicsMemory::allocate(1u << 30, MEMCLASS_GEOMETRY),
                 "physicsmemory\\.cpp:[0-9]+: Error : 'Physics memory allocation failed'");
    PhysicsMemory::setHooks(nullptr);
    BaseSystem::quit();
}

TEST(PhysicsMemory, ByteCopiesAndFills) {
    // Eleven is no multiple of 4 or 8, so bytes beyond the last whole word are covered too.
    u8 a[11];
    PhysicsMemory::set(a, 0xAB, 11);
    for (u8 v : a) EXPECT_EQ(v, 0xAB);
    const u8 src[11] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
    EXPECT_EQ(PhysicsMemory::copy(a, src, 11), 11);
    EXPECT_EQ(std::memcmp(a, src, 11), 0);
    // The forward byte copy repeats a pattern over an overlapping range.
    u8 b[8] = {1, 2, 0, 0, 0, 0, 0, 0};
    // b[4] is read from b[2], which this same copy has just set to 1. A memmove would give 1, 2,
    // 1, 2, 0, 0, 0, 0 instead.
    PhysicsMemory::copyBytes(b + 2, b, 6);
    const u8 repeated[8] = {1, 2, 1, 2, 1, 2, 1, 2};
    EXPECT_EQ(std::memcmp(b, repeated, 8), 0);
    PhysicsMemory::copyBytes(b, src, 0);
    PhysicsMemory::copyBytes(b, src, -3);
    EXPECT_EQ(b[0], 1);
}

TEST(PhysicsString, ComparisonsAndFormatting) {
    struct Case {
        const char *a, *b;
        int exact, noCase;
    };
    // Results are exactly -1, 0 or 1. 'W' (0x57) sorts before 'w' (0x77), so the exact compare
    // gives -1 where the other gives 0. An empty first string compares no characters without case,
    // hence 0.
    const Case cases[] = {
        {"world", "world", 0, 0},  {"World", "wORLD", -1, 0}, {"", "anything", -1, 0},
        {"abc", "abd", -1, -1},    {"abd", "abc", 1, 1},      {"abc", "ab", 1, 1},
        {"ab", "abc", -1, 0},  // only length(a) characters count without case
        {"\xE9", "e", 1, 1},       // bytes compare unsigned
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PhysicsString::compare(c.a, c.b), c.exact) << c.a << " / " << c.b;
        EXPECT_EQ(PhysicsString::compareNoCase(c.a, c.b), c.noCase) << c.a << " / " << c.b;
    }
    char buf[8];
    // The full text has 11 characters; 7 fit beside the terminator, and the stored length is
    // returned, where snprintf would return 11.
    EXPECT_EQ(PhysicsString::formatN(buf, sizeof buf, "%d-%s", 42, "abcdefgh"), 7);
    EXPECT_STREQ(buf, "42-abcd");
    const char* path = "a/b";
    EXPECT_EQ(PhysicsString::findChar(path, '/'), path + 1);
    EXPECT_EQ(PhysicsString::findChar("ab", '/'), nullptr);
    EXPECT_EQ(PhysicsString::toLower('Q'), 'q');
    // '[' directly follows 'Z' in ASCII, so this pins the upper end of the converted range.
    EXPECT_EQ(PhysicsString::toLower('['), '[');
}

}  // namespace
