/*
 * Checks that Streams_FindFile builds a path under the Streams folder of either the current or the
 * parent folder, reports success as 1, and leaves the output alone when it fails.
 */
#include "engine/core/streamsfolder.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "os/win32/temp_folder.h"

namespace {

using StreamsFolder = TempFolderTest;

TEST_F(StreamsFolder, FindsFilesHereOrInTheParentFolder) {
    MakeFile("game/Streams/Title.wav", "here");
    MakeFile("Streams/Title.dwf", "parent");
    // Stepping into game makes its Streams folder the near one and the top-level Streams the
    // parent's.
    std::filesystem::current_path("game");
    struct Case {
        const char* name;
        const char* extension;
        // Selects one folder, with no fallback: Title.wav exists here but is not found with 1.
        u32 parent;
        const char* path;  // null: not found
    };
    const Case cases[] = {
        {"Title", "wav", 0, "Streams\\Title.wav"},
        {"TITLE", "WAV", 0, "Streams\\TITLE.WAV"},
        {"Title", "dwf", 0, nullptr},
        {"Title", "dwf", 1, "..\\Streams\\Title.dwf"},
        {"Title", "wav", 1, nullptr},
    };
    for (const Case& c : cases) {
        char out[64] = "untouched";
        EXPECT_EQ(Streams_FindFile(out, sizeof(out), c.name, c.extension, c.parent), c.path ? 1u : 0u) << c.name;
        EXPECT_STREQ(out, c.path ? c.path : "untouched");
    }
    char small[17] = "untouched";  // "Streams\Title.wav" needs 18
    EXPECT_EQ(Streams_FindFile(small, sizeof(small), "Title", "wav", 0), 0u);
    EXPECT_STREQ(small, "untouched");
}

}  // namespace
