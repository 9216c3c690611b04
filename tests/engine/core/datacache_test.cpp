/*
 * Checks how cache files are named, where they are stored and when they count as out of date. A
 * logical name is hashed; the hash gives the file name and its top bits the folder, so the folders
 * that Cache_Init makes must cover every value of those bits. The naming test only builds strings,
 * while the other two work on real files in a temporary game folder.
 */
#include "engine/core/datacache.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "gamefolder_fixture.h"

namespace {

TEST(DataCache, NamesFilesAfterTheHashOfTheLogicalName) {
    struct Case {
        const char* name;
        u32 withDataPrefix;
        const char* extension;  // null: none
        const char* path;
    };
    // Hash_String("Configs\Sample.cfg", 0, 1) is 0xd8a67ae9; its top six bits are 0x36.
    const Case cases[] = {
        {"Configs\\Sample.cfg", 0, "cfb", "Cache\\36\\d8a67ae9.cfb"},
        {"configs\\SAMPLE.CFG", 0, "cfb", "Cache\\36\\d8a67ae9.cfb"},
        {"Configs\\Sample.cfg", 1, "cfb", "Data\\Cache\\36\\d8a67ae9.cfb"},
        {"Configs\\Sample.cfg", 0, nullptr, "Cache\\36\\d8a67ae9"},
    };
    for (const Case& c : cases) {
        char path[64];
        // The extension goes through a printf-style format; a null format leaves out the dot as
        // well.
        EXPECT_EQ(Cache_MakePath(path, sizeof(path), c.name, c.withDataPrefix, c.extension ? "%s" : nullptr, c.extension), 1u);
        EXPECT_STREQ(path, c.path) << c.name;
    }
    char path[64];
    Cache_MakePath(path, sizeof(path), "Configs\\Sample.cfg", 0, "M%.2d", 7);
    EXPECT_STREQ(path, "Cache\\36\\d8a67ae9.M07");
    // White space counts.
    Cache_MakePath(path, sizeof(path), "Configs\\ Sample.cfg", 0, "cfb");
    EXPECT_STRNE(path, "Cache\\36\\d8a67ae9.cfb");

    // 21 characters and the terminator.
    char exact[22] = "untouched";
    // A path that does not fit gives 0 and an empty string, never a cut path.
    EXPECT_EQ(Cache_MakePath(exact, 21, "Configs\\Sample.cfg", 0, "cfb"), 0u);
    EXPECT_STREQ(exact, "");
    EXPECT_EQ(Cache_MakePath(exact, 22, "Configs\\Sample.cfg", 0, "cfb"), 1u);
    EXPECT_STREQ(exact, "Cache\\36\\d8a67ae9.cfb");
}

using DataCacheFolders = GameFolderTest;

TEST_F(DataCacheFolders, CreatesTheFolderTreeAndReusesFoldersOfAnyCase) {
    // An existing folder in other letter case has to be reused. On a host that tells case apart, a
    // second tree named "Data" would show up in the check below.
    std::filesystem::create_directories("DATA/cache/00");
    Cache_Init(CACHE_DEFAULT_FOLDER_BITS);
    Cache_Init(CACHE_DEFAULT_FOLDER_BITS);  // everything exists: fine
    EXPECT_FALSE(std::filesystem::exists("Data"));
    u32 folders = 0;
    for (const auto& entry : std::filesystem::directory_iterator("DATA/cache")) {
        ++folders;
        for (const char* platform : {"pc", "ps2", "xbox", "ngc"})
            EXPECT_TRUE(std::filesystem::is_directory(entry.path() / platform)) << entry.path();
    }
    // Six bits give 64 folders, 00 to 3f, and the 00 made beforehand is one of them.
    EXPECT_EQ(folders, 64u);
    EXPECT_TRUE(std::filesystem::is_directory("DATA/cache/3f"));
}

TEST_F(DataCacheFolders, TellsStalenessByWriteTimes) {
    using namespace std::chrono_literals;
    MakeFile("Data/Source.txt", "source");
    MakeFile("Data/Cache.bin", "cache");
    const auto base = std::filesystem::last_write_time("Data/Source.txt");
    struct Case {
        const char* what;
        std::filesystem::file_time_type::duration cacheAge;  // relative to the source
        const char* source;
        const char* cache;
        u32 stale;
    };
    // Only a strictly older or a missing cache file is stale. Without a source there is nothing to
    // rebuild from, so the cache counts as current.
    const Case cases[] = {
        {"cache older", -2s, "Source.txt", "Cache.bin", 1},
        {"cache older by a moment", -10ms, "Source.txt", "Cache.bin", 1},
        {"cache newer", 2s, "Source.txt", "Cache.bin", 0},
        {"same time", 0s, "Source.txt", "Cache.bin", 0},
        {"no cache", 0s, "Source.txt", "Missing.bin", 1},
        {"no source", 0s, "Missing.txt", "Cache.bin", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Setting the time from a fixed base avoids waiting and keeps the cases independent of
        // each other.
        std::filesystem::last_write_time("Data/Cache.bin", base + c.cacheAge);
        EXPECT_EQ(Cache_IsStale(c.source, c.cache), c.stale);
    }
}

}  // namespace
