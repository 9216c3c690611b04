/*
 * Checks that saves on the memory card survive repeated use and that damaged, missing or
 * undeletable ones are reported. Most tests save slot 1 through the module, then read or change
 * its record file directly on disk and watch what the module makes of it. Each call returns
 * success or failure, and the reason is asked for separately through MemCard_GetResult. The record
 * is 280 bytes: a header that can be read alone, then the options, the progress and a checksum
 * over the whole.
 */
#include <gtest/gtest.h>

#include "base/endian.h"
#include "memcard_fixture.h"

namespace {

using MemCardFiles = MemCardTest;

TEST_F(MemCardFiles, SavesAndLoadsASlotAndVolumesHoldOverTenCycles) {
    Progress_SetStars(321);
    // The effects volume is exactly 48 steps of 255, so its stored value is known. The music
    // volume, 0.3 * 255 = 76.5, falls between two steps; it is compared with the first save, and
    // any drift from rounding would add up over the cycles.
    Context().effectsVolume = 48.0f / 255.0f;
    Context().musicVolume = 0.3f;
    ASSERT_EQ(MemCard_Save('A', "Save1", 0), 1u);
    EXPECT_EQ(MemCard_GetResult(), MEMCARD_OK);
    const std::vector<u8> first = ReadSlot(1);
    ASSERT_EQ(first.size(), SAVE_RECORD_BYTES);
    for (int cycle = 0; cycle < 10; ++cycle) {
        ASSERT_EQ(MemCard_Load('A', "Save1"), 1u) << cycle;
        // The last argument is 1 because the slot already holds a save.
        ASSERT_EQ(MemCard_Save('A', "Save1", 1), 1u) << cycle;
    }
    const std::vector<u8> last = ReadSlot(1);
    // The options block: the same two bytes after ten autosaves and loads.
    EXPECT_EQ(LE_ReadU32(&last[120]), 48u);
    EXPECT_EQ(LE_ReadU32(&last[124]), LE_ReadU32(&first[124]));
    EXPECT_EQ(Progress_GetStars(), 321u);

    u8 header[SAVE_HEADER_BYTES];
    EXPECT_EQ(MemCard_ReadHeader('A', "Save1", header), 1u);
    // The header carries its own copy of the stars, so a slot can be described without loading it.
    EXPECT_EQ(LE_ReadU32(&header[80]), 321u);
}

TEST_F(MemCardFiles, OneChangedByteInAnyBlockIsRefusedAndNothingIsRestored) {
    Progress_SetStars(40);
    ASSERT_EQ(MemCard_Save('A', "Save1", 0), 1u);
    const std::vector<u8> good = ReadSlot(1);
    const struct {
        const char* block;
        u32 at;
        u32 headerReads;
    } cases[] = {
        {"time stamp", 3, 0}, {"stars in the header", 80, 0},  {"header checksum", 117, 0},
        {"options", 121, 1},  {"progress stars", 144, 1},      {"progress padding", 250, 1},
        {"total checksum", 279, 1},
    };
    // Damage before byte 120 makes the header unreadable too; damage after it leaves the header
    // good and only the load fails. Each case starts from the good bytes, so one block alone is
    // wrong.
    for (const auto& c : cases) {
        std::vector<u8> bad = good;
        bad[c.at] ^= 0x40;
        WriteSlot(1, bad);
        // The saved count is 40, so 7 still standing after the load shows that nothing was
        // restored before the check failed.
        Progress_SetStars(7);
        EXPECT_EQ(MemCard_Load('A', "Save1"), 0u) << c.block;
        EXPECT_EQ(MemCard_GetResult(), MEMCARD_FAILED) << c.block;
        EXPECT_EQ(Progress_GetStars(), 7u) << c.block;
        u8 header[SAVE_HEADER_BYTES];
        EXPECT_EQ(MemCard_ReadHeader('A', "Save1", header), c.headerReads) << c.block;
    }
}

TEST_F(MemCardFiles, FilesOfAnyOtherSizeAreRefused) {
    ASSERT_EQ(MemCard_Save('A', "Save1", 0), 1u);
    const std::vector<u8> good = ReadSlot(1);
    const struct {
        const char* name;
        std::vector<u8> bytes;
    } cases[] = {
        {"279 bytes", std::vector<u8>(good.begin(), good.end() - 1)},
        {"281 bytes", [&] {
             std::vector<u8> longer = good;
             // The first 280 bytes stay valid, so only the size can give this file away.
             longer.push_back(0);
             return longer;
         }()},
        {"empty", {}},
    };
    // WriteSlot finds the record by searching for an existing file, which is why a real save is
    // made first.
    for (const auto& c : cases) {
        WriteSlot(1, c.bytes);
        EXPECT_EQ(MemCard_Load('A', "Save1"), 0u) << c.name;
        EXPECT_EQ(MemCard_GetResult(), MEMCARD_FAILED) << c.name;
        u8 header[SAVE_HEADER_BYTES];
        EXPECT_EQ(MemCard_ReadHeader('A', "Save1", header), 0u) << c.name;
        EXPECT_EQ(MemCard_GetResult(), MEMCARD_FAILED) << c.name;
    }
}

TEST_F(MemCardFiles, AMissingCardOrTooLittleSpaceWritesNothing) {
    EXPECT_EQ(MemCard_Save('Z', "Save1", 0), 0u);
    EXPECT_EQ(MemCard_GetResult(), MEMCARD_NO_CARD);
    EXPECT_EQ(MemCard_Load('Z', "Save1"), 0u);
    EXPECT_EQ(MemCard_GetResult(), MEMCARD_NO_CARD);
    EXPECT_EQ(MemCard_Load('A', "Save1"), 0u);  // no save there
    EXPECT_EQ(MemCard_GetResult(), MEMCARD_FAILED);
    EXPECT_EQ(MemCard_ClearResult(), 1u);
    EXPECT_EQ(MemCard_GetResult(), MEMCARD_OK);

    MemCard_SetFreeSpaceSource(SmallDisk);
    EXPECT_EQ(MemCard_Save('A', "Save1", 0), 0u);
    EXPECT_EQ(MemCard_GetResult(), MEMCARD_NO_SPACE);
    // The space is checked before anything is created, so not even the folder appears.
    EXPECT_FALSE(std::filesystem::exists("SaveGame"));
    // Overwriting a save needs no new space.
    EXPECT_EQ(MemCard_Save('A', "Save1", 1), 1u);
    EXPECT_EQ(MemCard_ClearResult(), 1u);
    // The size is in whole kilobytes, rounded up from 280 bytes.
    EXPECT_EQ(MemCard_GetSaveSizeKB(), 1u);
    EXPECT_STREQ(MemCard_GetTitle(), "Harrowdance");
}

TEST_F(MemCardFiles, SlotsAreFoundWithoutRegardToCaseAndDeleteRemovesTheSave) {
    ASSERT_EQ(MemCard_Save('A', "Save1", 0), 1u);
    EXPECT_EQ(MemCard_FileExists('A', "Save1"), 1u);
    EXPECT_EQ(MemCard_FileExists('a', "SAVE1"), 1u);
    EXPECT_EQ(MemCard_FileExists('B', "Save1"), 0u);
    EXPECT_EQ(MemCard_FileExists('A', "Save2"), 0u);

    EXPECT_EQ(MemCard_DeleteSlot('A', "Save1"), 1u);
    EXPECT_TRUE(std::filesystem::is_empty("SaveGame")) << "the save's folder goes with it";
    u8 header[SAVE_HEADER_BYTES];
    EXPECT_EQ(MemCard_ReadHeader('A', "Save1", header), 0u);
    EXPECT_EQ(MemCard_DeleteSlot('A', "Save2"), 1u);  // nothing there is gone already
    EXPECT_EQ(MemCard_DeleteSlot('Z', "Save1"), 0u);
    EXPECT_EQ(MemCard_GetResult(), MEMCARD_NO_CARD);
}

// A save that cannot be removed (a folder stands where the file was) is
// reported, not passed off as deleted.
TEST_F(MemCardFiles, ASaveThatCannotBeRemovedIsReportedAsAFailure) {
    ASSERT_EQ(MemCard_Save('A', "Save1", 0), 1u);
    // The path is taken while the file exists, since SlotFile can only find what is on the disk.
    const std::filesystem::path file = SlotFile(1);
    std::filesystem::remove(file);
    // The folder is given something inside because an empty one could be removed like a file.
    std::filesystem::create_directories(file / "inside");
    EXPECT_EQ(MemCard_DeleteSlot('A', "Save1"), 0u);
    EXPECT_EQ(MemCard_GetResult(), MEMCARD_FAILED);
    // The content is still there, so a failed delete does not clear out whatever stands in the
    // save's place.
    EXPECT_TRUE(std::filesystem::exists(file / "inside"));
}

}  // namespace
