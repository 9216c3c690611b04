/*
 * Checks the engine's flag word: how a text file of signed names changes it, and how single bits
 * are set and tested. The flags are global, so each test first brings them to a known state,
 * either by reading a file or by clearing all bits. FlagsFolder gives each read a folder with at
 * most one flags file.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/core/engineflags.h"

namespace {

namespace fs = std::filesystem;

constexpr u32 kDefaults = ENGINEFLAG_MATERIALEFFECTS | ENGINEFLAG_DYNAMICCONTENT;

// Rebuilds the word bit by bit, because EngineFlags_Test only tells whether any bit of its mask is
// set.
u32 AllFlags() {
    u32 word = 0;
    for (u32 bit = 1; bit <= 128; bit <<= 1)
        if (EngineFlags_Test(bit)) word |= bit;
    return word;
}

// Runs EngineFlags_Read in a fresh folder that holds the given file (or none).
class FlagsFolder {
public:
    FlagsFolder() {
        // mkdtemp writes the final name into this array, so it can't be a string literal.
        char pattern[] = "/tmp/orx-flags-XXXXXX";
        folder_ = mkdtemp(pattern);
        previous_ = fs::current_path();
    }
    ~FlagsFolder() {
        fs::current_path(previous_);
        fs::remove_all(folder_);
    }
    u32 Read(const std::string* content, const char* folderName = "Streams", const char* fileName = "Flags.cfg") {
        // Removes the file of the previous case, so that no content carries over.
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        if (content) {
            fs::create_directories(folder_ / folderName);
            std::ofstream(folder_ / folderName / fileName, std::ios::binary) << *content;
        }
        // EngineFlags_Read looks for its file from the current folder, so that is switched just
        // for the call.
        fs::current_path(folder_);
        EngineFlags_Read();
        fs::current_path(previous_);
        return AllFlags();
    }

private:
    fs::path folder_, previous_;
};

}  // namespace

TEST(EngineFlags, ReadsSignedNamesFromTheFlagsFile) {
    struct Case {
        const char* what;
        std::string content;
        u32 expected;
    };
    // If the line were read in pieces of 1023 characters, the rest would look like a line that
    // sets 16. The case expects the whole line to be dropped and the next one to count.
    const std::string overlong = std::string(1023, 'x') + "+VEZUVO_FLAGS_HDRBLOOM\n";
    // The first character is the sign: '-' clears and another character such as '*' sets. The rest
    // must match a name in full apart from letter case, so a trailing blank or a second carriage
    // return spoils it.
    const Case cases[] = {
        {"set", "+VEZUVO_FLAGS_HDRBLOOM\n", kDefaults | 16},
        {"bare name", "VEZUVO_FLAGS_HDRBLOOM\n", kDefaults},
        {"clear in lower case", "-vezuvo_flags_dynamiccontent\n", ENGINEFLAG_MATERIALEFFECTS},
        {"any sign sets", "*VEZUVO_FLAGS_ANTIALIASING\n-VEZUVO_FLAGS_MATERIALEFFECTS\n", 4 | 64},
        {"later lines win", "+VEZUVO_FLAGS_FULLREFLECT\n-VEZUVO_FLAGS_FULLREFLECT\n", kDefaults},
        {"CR LF read as text", "+VEZUVO_FLAGS_HDRBLOOM\r\n", kDefaults | 16},
        {"carriage return left", "+VEZUVO_FLAGS_HDRBLOOM\r\r\n", kDefaults},
        {"trailing blank", "+VEZUVO_FLAGS_HDRBLOOM \n", kDefaults},
        {"no final newline", "\n-\n+VEZUVO_FLAGS_ANISOTROPIC", kDefaults | 8},
        {"over-long line", overlong + "+VEZUVO_FLAGS_CHANGEDYNAMICCONTENT\n", kDefaults | 128},
        {"every flag", "+VEZUVO_FLAGS_VIEWPORTEFFECTS\n+VEZUVO_FLAGS_ANTIALIASING\n+VEZUVO_FLAGS_ANISOTROPIC\n"
                       "+VEZUVO_FLAGS_HDRBLOOM\n+VEZUVO_FLAGS_FULLREFLECT\n+VEZUVO_FLAGS_CHANGEDYNAMICCONTENT\n",
         0xFF},
    };
    FlagsFolder folder;
    for (const Case& c : cases) EXPECT_EQ(folder.Read(&c.content), c.expected) << c.what;

    // With every bit set beforehand, the next check shows that a read starts from the defaults and
    // not from the current word.
    EngineFlags_Set(0xFF, 1);
    EXPECT_EQ(folder.Read(nullptr), kDefaults);  // a missing file leaves the defaults
    const std::string content = "+VEZUVO_FLAGS_HDRBLOOM\n";
    EXPECT_EQ(folder.Read(&content, "STREAMS", "flags.CFG"), kDefaults | 16);
    // The material extension is not available without the world library.
    EXPECT_EQ(EngineFlags_GetMaterialOffset(), -1);
}

TEST(EngineFlags, SetAndTest) {
    EngineFlags_Set(0xFF, 0);
    EXPECT_EQ(EngineFlags_Test(16 | 32), 0u);
    EngineFlags_Set(32, 1);
    EXPECT_EQ(EngineFlags_Test(16 | 32), 1u);
    EXPECT_EQ(EngineFlags_Test(16), 0u);
    EngineFlags_Set(16 | 1, 1);
    EngineFlags_Set(32, 0);
    EXPECT_EQ(AllFlags(), 17u);

    EXPECT_EQ(Util_SetBits(0x0F, 0x30, 1), 0x3Fu);
    // 0x3F without the bits of 0x21 leaves 0x1E.
    EXPECT_EQ(Util_SetBits(0x3F, 0x21, 0), 0x1Eu);
    // Any non-zero switch sets the bits, not just 1.
    EXPECT_EQ(Util_SetBits(0x3F, 0x21, 7), 0x3Fu);
}
