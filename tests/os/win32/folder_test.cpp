/*
 * Checks making, removing and entering folders, and the disk space queries, against the real file
 * system. A folder keeps the case it was created with, and later paths in another case must lead
 * to that same folder instead of making a second one.
 */
#include "os/win32/folder.h"

#include <cstring>

#include "os/win32/errors.h"
#include "os/win32/file.h"
#include "os/win32/temp_folder.h"

namespace {

using FolderTest = TempFolderTest;

TEST_F(FolderTest, CreatesWithTheGivenCaseAndReusesAnyCase) {
    ASSERT_TRUE(CreateDirectoryA("Data", nullptr));
    ASSERT_TRUE(CreateDirectoryA("DATA\\Cache", nullptr));
    EXPECT_TRUE(std::filesystem::is_directory("Data/Cache"));

    EXPECT_FALSE(CreateDirectoryA("data\\CACHE", nullptr));
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    // Just the last folder of a path is created, so a missing parent is an error.
    EXPECT_FALSE(CreateDirectoryA("Missing\\Cache", nullptr));
    EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);

    // A file created below a folder of other case lands in that folder.
    HANDLE f = CreateFileA("data\\cache\\Ab.Cfb", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(f, INVALID_HANDLE_VALUE);
    CloseHandle(f);
    EXPECT_TRUE(std::filesystem::exists("Data/Cache/Ab.Cfb"));
}

TEST_F(FolderTest, RemovesOnlyAnEmptyFolder) {
    ASSERT_TRUE(CreateDirectoryA("Saves", nullptr));
    ASSERT_TRUE(CreateDirectoryA("Saves\\One", nullptr));
    EXPECT_FALSE(RemoveDirectoryA("SAVES"));
    EXPECT_EQ(GetLastError(), ERROR_DIR_NOT_EMPTY);
    EXPECT_TRUE(RemoveDirectoryA("saves\\one"));
    EXPECT_FALSE(std::filesystem::exists("Saves/One"));
    // The parent still exists, so the error is file not found and not path not found.
    EXPECT_FALSE(RemoveDirectoryA("Saves\\One"));
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    EXPECT_TRUE(RemoveDirectoryA("Saves"));
}

TEST_F(FolderTest, CurrentFolderRoundTrip) {
    std::filesystem::create_directory("Game");
    char before[1024];
    DWORD length = GetCurrentDirectoryA(sizeof(before), before);
    ASSERT_GT(length, 0u);
    EXPECT_EQ(length, std::strlen(before));
    // The path is given with backslashes alone, and the same text must be accepted when going back
    // below.
    EXPECT_EQ(std::strchr(before, '/'), nullptr);
    char tiny[2];
    // A buffer that is too small gets the size needed, which counts the terminator, while success
    // returns the length without it.
    EXPECT_EQ(GetCurrentDirectoryA(sizeof(tiny), tiny), length + 1);

    ASSERT_TRUE(SetCurrentDirectoryA("GAME"));
    // The folder of the process itself changes, so it must be restored before the test goes on.
    EXPECT_EQ(std::filesystem::current_path(), root_ / "Game");
    ASSERT_TRUE(SetCurrentDirectoryA(before));
    EXPECT_EQ(std::filesystem::current_path(), root_);
    EXPECT_FALSE(SetCurrentDirectoryA("Nowhere"));
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
}

TEST_F(FolderTest, DiskSpaceOfTheCurrentDrive) {
    DWORD sectorsPerCluster = 0, bytesPerSector = 0, freeClusters = 0, totalClusters = 0;
    ASSERT_TRUE(GetDiskFreeSpaceA(nullptr, &sectorsPerCluster, &bytesPerSector, &freeClusters, &totalClusters));
    EXPECT_GT(sectorsPerCluster, 0u);
    EXPECT_GT(bytesPerSector, 0u);
    EXPECT_GT(totalClusters, 0u);
    EXPECT_LE(freeClusters, totalClusters);
    ASSERT_TRUE(GetDiskFreeSpaceA("C:\\", &sectorsPerCluster, &bytesPerSector, &freeClusters, &totalClusters));

    ULARGE_INTEGER available, total, free;
    ASSERT_TRUE(GetDiskFreeSpaceExA(nullptr, &available, &total, &free));
    EXPECT_GT(total.QuadPart, 0u);
    // Space open to this user can be less than all free space, as a file system may hold some
    // back.
    EXPECT_LE(available.QuadPart, free.QuadPart);
    EXPECT_LE(free.QuadPart, total.QuadPart);

    EXPECT_FALSE(GetDiskFreeSpaceA("Nowhere\\", &sectorsPerCluster, &bytesPerSector, &freeClusters, &totalClusters));
}

}  // namespace
