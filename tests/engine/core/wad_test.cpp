/*
 * Builds small archives in memory, writes them to the test's folder, mounts them and reads them
 * back through the engine's Fs_ functions. BuildArchive turns a list of items into bytes,
 * SampleItems supplies the common tree, and the fixture's Mount joins writing and mounting. The
 * tests cover lookup, reading and seeking, search order among archives, and the refusal of damaged
 * files. Mounted archives are shared state, so the fixture brackets each test with Wad_Init and
 * Wad_Shutdown.
 */
#include "engine/core/wad.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/endian.h"
#include "engine/core/filesys.h"
#include "engine/core/wadformat.h"
#include "gamefolder_fixture.h"
#include "renderlib/src/plcore/osintf.h"
#include "support/engine_file.h"

namespace {

// One directory entry of a hand-made archive; links are entry indices.
struct Item {
    // Null for the root, whose entry then carries WAD_NONE as its name offset.
    const char* name;
    u32 flags;
    u32 firstChild;
    u32 nextSibling;
    std::string data;
};

// The bytes of an archive holding items (item 0 is the root).
std::string BuildArchive(const std::vector<Item>& items) {
    std::string names, data;
    std::vector<WadEntry> entries;
    for (const Item& item : items) {
        // Built before the item's bytes are appended, so data.size() is still the offset where
        // they will start. Offsets count from the start of the data block, not of the file.
        WadEntry entry{WAD_NONE, static_cast<u32>(data.size()), static_cast<u32>(item.data.size()), item.flags,
                       item.firstChild, item.nextSibling};
        if (item.name) {
            entry.nameOffset = static_cast<u32>(names.size());
            names += item.name;
            names += '\0';
        }
        data += item.data;
        entries.push_back(entry);
    }
    // The file is laid out as header, directory, name block, data; this is the offset of the first
    // data byte and must match the order in which the parts are joined below.
    const u32 dataBase = WAD_HEADER_SIZE + static_cast<u32>(entries.size()) * WAD_ENTRY_SIZE + static_cast<u32>(names.size());
    u8 header[WAD_HEADER_SIZE];
    WadFormat_WriteHeader(WadHeader{dataBase, static_cast<u32>(entries.size()), static_cast<u32>(names.size())},
                          header);
    std::string bytes(reinterpret_cast<const char*>(header), sizeof header);
    for (const WadEntry& entry : entries) {
        u8 raw[WAD_ENTRY_SIZE];
        WadFormat_WriteEntry(entry, raw);
        bytes.append(reinterpret_cast<const char*>(raw), sizeof raw);
    }
    return bytes + names + data;
}

// DATA\Texts\Hello.txt as text and as binary, DATA\Secret.bin hidden.
std::vector<Item> SampleItems(const std::string& textData = "first line\nsecond\n") {
    // The position in this list is the entry's index: root 0 leads to DATA 1, whose children are
    // Texts 2 and Secret.bin 3; Texts holds entries 4 and 5. The two Hello.txt entries differ by
    // flag and content. Tests that patch bytes rely on these numbers, so inserting an item would
    // shift their targets.
    return {
        {nullptr, 0, 1, WAD_NONE, ""},
        {"DATA", 0, 2, WAD_NONE, ""},
        {"Texts", 0, 4, 3, ""},
        {"Secret.bin", WAD_FLAG_BINARY | WAD_FLAG_HIDDEN, WAD_NONE, WAD_NONE, "hidden"},
        {"Hello.txt", 0, WAD_NONE, 5, textData},
        {"Hello.txt", WAD_FLAG_BINARY, WAD_NONE, WAD_NONE, "first line\r\nsecond\r\n"},
    };
}

class Wad : public GameFolderTest {
protected:
    void SetUp() override {
        GameFolderTest::SetUp();
        Wad_Init();
    }
    void TearDown() override {
        // Archives are shut down before the base fixture takes down the game folder they were
        // mounted from.
        Wad_Shutdown();
        GameFolderTest::TearDown();
    }
    static u32 Mount(const std::string& file, const std::string& bytes) {
        MakeFile(file, bytes);
        return Wad_Mount(file.c_str(), 1);
    }
};

TEST_F(Wad, ServesTextAndBinaryVersionsOfOneName) {
    ASSERT_EQ(Mount("game.wad", BuildArchive(SampleItems())), 1u);
    EXPECT_EQ(Wad_IsMounted(), 1u);
    // The open mode picks the entry: "r" gets the one without the binary flag, "rb" the one with
    // it. The DATA folder is left out of the name.
    EXPECT_EQ(ReadThroughEngine("Texts\\Hello.txt", "r"), "first line\nsecond\n");
    EXPECT_EQ(ReadThroughEngine("Texts\\Hello.txt", "rb"), "first line\r\nsecond\r\n");
    // Names are found without regard to case, with either separator.
    EXPECT_EQ(ReadThroughEngine("texts/HELLO.TXT", "rb"), "first line\r\nsecond\r\n");
    EXPECT_EQ(Fs_FileExists("TEXTS\\hello.txt"), 1u);
}

TEST_F(Wad, RefusesWhatTheArchiveDoesNotServe) {
    MakeFile("Data/Loose.txt", "on disk");
    ASSERT_EQ(Mount("game.wad", BuildArchive(SampleItems())), 1u);
    EXPECT_EQ(Fs_Open("Secret.bin", "rb"), nullptr);      // hidden
    EXPECT_EQ(Fs_Open("Texts\\Hello.txt", "w"), nullptr);  // read-only
    EXPECT_EQ(Fs_Open("Texts", "rb"), nullptr);            // a folder
    // The file does exist in Data on disk, so this shows that a mounted archive does not fall back
    // to loose files.
    EXPECT_EQ(Fs_Open("Loose.txt", "r"), nullptr);          // outside the archive
    EXPECT_EQ(Fs_FileExists("Loose.txt"), 0u);
}

TEST_F(Wad, ReadsWholeElementsSeeksAndReadsLines) {
    ASSERT_EQ(Mount("game.wad", BuildArchive(SampleItems("0123456789"))), 1u);
    void* file = Fs_Open("Texts\\Hello.txt", "r");
    ASSERT_NE(file, nullptr);
    char buffer[64] = {};
    EXPECT_EQ(Fs_Seek(file, 4, OsFileSeekSet), 0);
    // Ten elements of 4 bytes with 6 bytes left: one element.
    EXPECT_EQ(Fs_Read(buffer, 4, 10, file), 1u);
    EXPECT_EQ(std::string(buffer, 4), "4567");
    EXPECT_EQ(Fs_Tell(file), 8);
    // An element size of 0 must return 0 instead of being used as a divisor.
    EXPECT_EQ(Fs_Read(buffer, 0, 10, file), 0u);
    EXPECT_EQ(Fs_Seek(file, -3, OsFileSeekEnd), 0);
    EXPECT_EQ(Fs_Tell(file), 7);
    // From 7, moving back 20 would land at -13; the seek is refused and the position stays at 7.
    EXPECT_NE(Fs_Seek(file, -20, OsFileSeekCurrent), 0);  // before the start
    EXPECT_EQ(Fs_Tell(file), 7);
    // Past the end nothing is read, and no other file's bytes leak in.
    EXPECT_EQ(Fs_Seek(file, 50, OsFileSeekSet), 0);
    EXPECT_EQ(Fs_Read(buffer, 1, 4, file), 0u);
    EXPECT_NE(OsGetFileInterface()->endOfFile(file), 0);
    Fs_Close(file);

    ASSERT_EQ(Mount("lines.wad", BuildArchive(SampleItems("one\ntwo\nlast"))), 1u);
    file = Fs_Open("Texts\\Hello.txt", "r");
    ASSERT_NE(file, nullptr);
    std::vector<std::string> lines;
    while (Fs_Gets(buffer, sizeof buffer, file)) lines.push_back(buffer);
    // Each line keeps its newline, and the last one, which has none, is still returned.
    EXPECT_EQ(lines, (std::vector<std::string>{"one\n", "two\n", "last"}));
    Fs_Close(file);
}

TEST_F(Wad, TheArchiveMountedLastIsSearchedFirst) {
    ASSERT_EQ(Mount("a.wad", BuildArchive(SampleItems("from a"))), 1u);
    ASSERT_EQ(Mount("b.wad", BuildArchive(SampleItems("from b"))), 1u);
    EXPECT_EQ(ReadThroughEngine("Texts\\Hello.txt", "r"), "from b");
    // Two archives are mounted already, so the loop starts at 2 and fills the table; the next
    // mount has no place left.
    for (u32 i = 2; i < WAD_MAX_ARCHIVES; ++i) {
        EXPECT_EQ(Mount("more" + std::to_string(i) + ".wad", BuildArchive(SampleItems())), 1u);
    }
    EXPECT_EQ(Mount("eleventh.wad", BuildArchive(SampleItems())), 0u);
}

TEST_F(Wad, FilesOpenedBeforeTheMountStillWork) {
    MakeFile("Data/Loose.txt", "loose bytes");
    void* loose = Fs_Open("Loose.txt", "rb");
    ASSERT_NE(loose, nullptr);
    ASSERT_EQ(Mount("game.wad", BuildArchive(SampleItems())), 1u);
    char buffer[16] = {};
    // The handle came from the disk before the mount, yet goes through the same Fs_ calls as
    // archive handles, so reading and closing must tell the two kinds apart.
    EXPECT_EQ(Fs_Read(buffer, 1, 5, loose), 5u);
    EXPECT_STREQ(buffer, "loose");
    EXPECT_EQ(Fs_Close(loose), 0);
}

// Each damaged archive is refused and the file table stays as it was.
TEST_F(Wad, RefusesDamagedArchives) {
    const std::string good = BuildArchive(SampleItems());
    // Overwrites one little-endian 32-bit value in a copy of the good archive, so each case has a
    // single fault.
    const auto patched = [&](std::size_t offset, u32 value) {
        std::string bytes = good;
        LE_WriteU32(bytes.data() + offset, value);
        return bytes;
    };
    // File offset of a 32-bit field in a directory entry. Index 0 is the name offset, 1 the data
    // offset, 2 the data size, 4 the first child and 5 the next sibling.
    const auto field = [](u32 entry, u32 index) { return WAD_HEADER_SIZE + entry * WAD_ENTRY_SIZE + 4 * index; };
    struct Case {
        const char* what;
        std::string bytes;
    };
    // Several values sit on an edge. Sibling 6 is one past the last index, 5. Data offset
    // 0xFFFFFFF0 plus that entry's 20 bytes wraps to 4 in 32 bits, so a range check on the wrapped
    // sum would accept it.
    const Case cases[] = {
        {"empty file", ""},
        {"cut header", good.substr(0, 10)},
        {"wrong magic", "WADX" + good.substr(4)},
        {"zero data base", patched(4, 0)},
        {"no entries", patched(8, 0)},
        {"huge entry count", patched(8, 0x0FFFFFFF)},
        {"name block past the end", patched(12, 0x7FFFFFFF)},
        {"cut directory", good.substr(0, WAD_HEADER_SIZE + 30)},
        {"child out of range", patched(field(1, 4), 99)},
        {"sibling out of range", patched(field(2, 5), 6)},
        {"name offset out of range", patched(field(2, 0), 5000)},
        {"data past the end", patched(field(4, 2), 5000)},
        {"data offset past the end", patched(field(5, 1), 0xFFFFFFF0)},
    };
    // Copied by value, because a mount could change the table behind the pointer and the
    // comparison would then prove nothing.
    const OsFileInterface before = *OsGetFileInterface();
    for (const Case& c : cases) {
        // Each refusal names the file in one line on the log.
        testing::internal::CaptureStderr();
        EXPECT_EQ(Mount("bad.wad", c.bytes), 0u) << c.what;
        EXPECT_EQ(testing::internal::GetCapturedStderr(),
                  "wad: \"bad.wad\" is damaged or not an archive; it is not mounted\n")
            << c.what;
        EXPECT_EQ(Wad_IsMounted(), 0u) << c.what;
        EXPECT_EQ(OsGetFileInterface()->open, before.open) << c.what;
    }
    EXPECT_EQ(Wad_Mount("missing.wad", 1), 0u);

    // An unterminated last name.
    std::string unterminated = good;
    // Each dot after a name stands for its terminator, so the length equals that of the name
    // block, 42 bytes. The byte before namesEnd is the final terminator; replacing it leaves the
    // last name without an end inside the block.
    const std::size_t namesEnd = WAD_HEADER_SIZE + 6 * WAD_ENTRY_SIZE + std::strlen("DATA.Texts.Secret.bin.Hello.txt.Hello.txt.");
    unterminated[namesEnd - 1] = 'x';
    EXPECT_EQ(Mount("bad.wad", unterminated), 0u);
}

TEST_F(Wad, ASiblingCycleEndsTheLookup) {
    // Texts' two children point at each other; a missing name must not loop.
    ASSERT_EQ(Mount("cycle.wad", [] {
                  std::string bytes = BuildArchive(SampleItems());
                  // Byte 20 of entry 5 is its next sibling; setting it to 4 makes the chain 4, 5,
                  // 4. Index 4 is in range, so the mount succeeds and the lookup itself has to
                  // stop.
                  LE_WriteU32(bytes.data() + WAD_HEADER_SIZE + 5 * WAD_ENTRY_SIZE + 20, 4);
                  return bytes;
              }()),
              1u);
    EXPECT_EQ(Fs_Open("Texts\\Missing.txt", "r"), nullptr);
    EXPECT_EQ(ReadThroughEngine("Texts\\Hello.txt", "rb"), "first line\r\nsecond\r\n");
}

}  // namespace
