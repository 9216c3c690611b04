#include "engine/core/savegame.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/hash.h"
#include "engine/core/text.h"
#include "os/win32/temp_folder.h"
#include "support/file_size_limit.h"

namespace {

using SaveGame = TempFolderTest;

std::vector<std::string> ListSaves() {
    std::vector<std::string> names;
    char name[SAVEGAME_NAME_CAPACITY];
    HANDLE handle = SaveGame_FindFirst(name);
    if (handle == INVALID_HANDLE_VALUE) return names;
    do names.push_back(name);
    while (SaveGame_FindNext(handle, name));
    SaveGame_FindClose(handle);
    return names;
}

TEST_F(SaveGame, MakesListsWritesReadsAndDeletesASave) {
    char folder[SAVEGAME_PATH_CAPACITY];
    ASSERT_EQ(SaveGame_MakeFolder('C', "Kart", folder), 1u);
    char expected[SAVEGAME_PATH_CAPACITY];
    std::snprintf(expected, sizeof expected, "C:\\SaveGame\\%.8X-KART\\", Hash_String("Kart", 0, 1));
    EXPECT_STREQ(folder, expected);
    EXPECT_EQ(SaveGame_MakeFolder('C', "Kart", folder), 1u);  // existing is fine
    EXPECT_EQ(ListSaves(), std::vector<std::string>{"KART"});

    const std::string record(280, 'r');
    ASSERT_EQ(SaveGame_WriteFile(folder, "Slot1", record.data(), 280), 1u);
    EXPECT_EQ(SaveGame_GetFileSize(folder, "Slot1"), 280u);
    std::string back(280, '\0');
    EXPECT_EQ(SaveGame_ReadFile(folder, "Slot1", back.data(), 280), 1u);
    EXPECT_EQ(back, record);
    EXPECT_EQ(SaveGame_ReadFile(folder, "Slot1", back.data(), 281), 0u);  // short

    const std::string newer(280, 'n');
    ASSERT_EQ(SaveGame_WriteFile(folder, "Slot1", newer.data(), 280), 1u);
    EXPECT_EQ(SaveGame_ReadFile(folder, "Slot1", back.data(), 280), 1u);
    EXPECT_EQ(back, newer);
    // Only the save itself is left in the folder: no temporary file.
    const std::string host = std::string(folder + 3, std::strlen(folder) - 4);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(std::filesystem::path(
                                std::string("SaveGame/") + host.substr(host.find('\\') + 1))),
                            std::filesystem::directory_iterator{}),
              1);

    EXPECT_EQ(SaveGame_DeleteFile(folder, "Slot1"), 1u);
    EXPECT_EQ(SaveGame_GetFileSize(folder, "Slot1"), 0xFFFFFFFFu);
    EXPECT_EQ(SaveGame_ReadFile(folder, "Slot1", back.data(), 280), 0u);
}

TEST_F(SaveGame, ListsOnlyFoldersWhoseHashMatchesTheirName) {
    char folder[SAVEGAME_PATH_CAPACITY];
    ASSERT_EQ(SaveGame_MakeFolder('A', "beta", folder), 1u);
    ASSERT_EQ(SaveGame_MakeFolder('A', "Alpha", folder), 1u);
    MakeFile("SaveGame/00000000-WRONG/x", "");       // hash does not match
    MakeFile("SaveGame/SHORT/x", "");                // too short
    MakeFile("SaveGame/12345678-FILE", "");          // a file
    EXPECT_EQ(ListSaves(), (std::vector<std::string>{"ALPHA", "BETA"}));
}

TEST_F(SaveGame, AnEmptyCardListsNothing) { EXPECT_TRUE(ListSaves().empty()); }

TEST_F(SaveGame, RefusesNamesThatLeaveTheCardFolder) {
    char folder[SAVEGAME_PATH_CAPACITY];
    for (const char* name : {"", "..", "a\\b", "a/b", "c:x", "tab\there", "x..y"}) {
        EXPECT_EQ(SaveGame_MakeFolder('A', name, folder), 0u) << name;
    }
    EXPECT_EQ(SaveGame_MakeFolder('A', std::string(SAVEGAME_NAME_MAX + 1, 'k').c_str(), folder), 0u);
    EXPECT_EQ(SaveGame_MakeFolder('A', std::string(SAVEGAME_NAME_MAX, 'k').c_str(), folder), 1u);
    ASSERT_EQ(SaveGame_MakeFolder('A', "Kart", folder), 1u);
    const char data[4] = {};
    EXPECT_EQ(SaveGame_WriteFile(folder, "..\\..\\escape", data, 4), 0u);
    EXPECT_EQ(SaveGame_WriteFile("A:", "x", data, 4), 0u);
    EXPECT_FALSE(std::filesystem::exists("escape"));
}

// A write that fails part way (here the file-size limit stops it) leaves the
// old save whole.
TEST_F(SaveGame, AFailedWriteKeepsTheOldSave) {
    char folder[SAVEGAME_PATH_CAPACITY];
    ASSERT_EQ(SaveGame_MakeFolder('A', "Kart", folder), 1u);
    const std::string old(280, 'o');
    ASSERT_EQ(SaveGame_WriteFile(folder, "Slot1", old.data(), 280), 1u);
    const std::string big(100000, 'b');
    EXPECT_TRUE(SucceedsUnderFileSizeLimit(100, [&] {
        return SaveGame_WriteFile(folder, "Slot1", big.data(), static_cast<u32>(big.size())) == 0;
    })) << "the failed write must report 0";
    std::string back(280, '\0');
    EXPECT_EQ(SaveGame_GetFileSize(folder, "Slot1"), 280u);
    EXPECT_EQ(SaveGame_ReadFile(folder, "Slot1", back.data(), 280), 1u);
    EXPECT_EQ(back, old);
}

// A machine that stopped between a save's write and its rename left
// "<name>.tmp". Beside a finished save it is removed with it, so the folder
// goes and the save is no longer listed; alone (the first save of that name
// never finished) the folder is not listed as a save.
TEST_F(SaveGame, LeftoversOfACutOffWriteHoldNoSave) {
    char folder[SAVEGAME_PATH_CAPACITY];
    ASSERT_EQ(SaveGame_MakeFolder('A', "Kart", folder), 1u);
    const std::string record(280, 'r');
    ASSERT_EQ(SaveGame_WriteFile(folder, "KART.SAV", record.data(), 280), 1u);
    // "A:\SaveGame\HHHHHHHH-KART\" on the host.
    const std::string host = "SaveGame/" + std::string(folder + 12, std::strlen(folder) - 13) + "/";
    MakeFile(host + "KART.SAV.tmp", "half");
    MakeFile(host + "OLD.SAV.tmp", "half");
    EXPECT_EQ(ListSaves(), std::vector<std::string>{"KART"});
    EXPECT_EQ(SaveGame_DeleteFile(folder, "KART.SAV"), 1u);
    EXPECT_FALSE(std::filesystem::exists(host + "KART.SAV.tmp"));
    EXPECT_EQ(ListSaves(), std::vector<std::string>{}) << "only another leftover is in the folder";
    EXPECT_TRUE(std::filesystem::exists(host + "OLD.SAV.tmp"));  // not this save's: kept

    ASSERT_EQ(SaveGame_MakeFolder('A', "Other", folder), 1u);
    EXPECT_EQ(ListSaves(), std::vector<std::string>{"OTHER"});  // being made: listed
    ASSERT_EQ(SaveGame_WriteFile(folder, "OTHER.SAV", record.data(), 280), 1u);
    EXPECT_EQ(ListSaves(), std::vector<std::string>{"OTHER"});
}

TEST(SaveGameSizes, RoundsUpToWholeKilobytes) {
    const u32 cases[][2] = {{0, 1}, {1, 1}, {1024, 1}, {1025, 2}, {280, 1}, {0xFFFFFFFFu, 4194304}};
    for (const auto& c : cases) EXPECT_EQ(SaveGame_SizeInKB(c[0]), c[1]) << c[0];
}

TEST(SaveGameDevices, ListsEightCardsWithTheLocalisedName) {
    char letters[8];
    EXPECT_EQ(SaveGame_GetDevices(letters), 8u);
    EXPECT_EQ(std::string(letters, 8), "ABCDEFGH");
    Text_Init();
    char name[4] = {'?', '?', '?', '?'};
    EXPECT_EQ(SaveGame_GetDeviceName('A', name, 4), 1u);
    EXPECT_STREQ(name, "!!!");  // the first characters of the missing-text marker
    char untouched = 'u';
    EXPECT_EQ(SaveGame_GetDeviceName('A', &untouched, 0), 1u);
    EXPECT_EQ(untouched, 'u');
    Text_Shutdown();
}

TEST(SaveGameDisk, FreeSpaceSaturatesInsteadOfWrapping) {
    // This machine's disks have far more than 4 GB free or far less; either
    // way the answer is what the 64-bit product gives, saturated.
    const std::filesystem::space_info space = std::filesystem::space(".");
    const u32 free = Save_GetFreeDiskSpace();
    if (space.available > 0xFFFFFFFFull) {
        EXPECT_EQ(free, 0xFFFFFFFFu);
    } else {
        EXPECT_GT(free, 0u);
    }
}

TEST(SaveGameClock, WritesTheDateAsCtimeDoes) {
    char out[26];
    std::memset(out, 'z', sizeof out);
    Time_GetDateString(out);
    EXPECT_EQ(std::strlen(out), 25u);
    EXPECT_EQ(out[24], '\n');
    EXPECT_EQ(out[3], ' ');
    EXPECT_EQ(out[13], ':');
}

}  // namespace
