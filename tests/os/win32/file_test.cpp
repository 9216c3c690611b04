/*
 * Exercises the file calls on real files in a temporary folder, checking results and GetLastError
 * together. MakeFile and HostContents use the names and bytes as stored on disk, while the calls
 * under test get names in other case or with backslashes. That shows both that a lookup ignores
 * case and that an existing file keeps its stored name. The last error is compared right after the
 * call it belongs to, before another call can replace it.
 */
#include "os/win32/file.h"

#include <cstring>

#include "os/win32/errors.h"
#include "os/win32/temp_folder.h"

namespace {

using FileTest = TempFolderTest;

TEST_F(FileTest, WritesReadsSeeksAndSizes) {
    HANDLE f = CreateFileA("Data.bin", GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                           nullptr);
    ASSERT_NE(f, INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
    DWORD done = 0;
    ASSERT_TRUE(WriteFile(f, "0123456789", 10, &done, nullptr));
    EXPECT_EQ(done, 10u);
    EXPECT_EQ(GetFileSize(f, nullptr), 10u);

    // Each seek starts where the one before ended: 2, then 2 + 3 = 5, then 10 - 4 = 6, then 6 - 1
    // = 5. The read after them starts at 5, so a request for 16 bytes gives the last five.
    struct Seek {
        LONG distance;
        DWORD method;
        DWORD position;
    } seeks[] = {{2, FILE_BEGIN, 2}, {3, FILE_CURRENT, 5}, {-4, FILE_END, 6}, {-1, FILE_CURRENT, 5}};
    for (const Seek& s : seeks) EXPECT_EQ(SetFilePointer(f, s.distance, nullptr, s.method), s.position);
    char buf[16] = {};
    ASSERT_TRUE(ReadFile(f, buf, sizeof(buf), &done, nullptr));
    EXPECT_EQ(done, 5u);
    EXPECT_STREQ(buf, "56789");
    ASSERT_TRUE(ReadFile(f, buf, sizeof(buf), &done, nullptr));
    EXPECT_EQ(done, 0u);  // the end of the file is no error

    // Eleven back from the end of ten bytes would be position -1.
    EXPECT_EQ(SetFilePointer(f, -11, nullptr, FILE_END), INVALID_SET_FILE_POINTER);
    EXPECT_EQ(GetLastError(), ERROR_NEGATIVE_SEEK);
    // The high part is both input and output. The position lies far past the ten bytes of data,
    // and such a seek still succeeds.
    LONG high = 1;  // 4 GiB + 3: the high part counts
    EXPECT_EQ(SetFilePointer(f, 3, &high, FILE_BEGIN), 3u);
    EXPECT_EQ(high, 1);
    EXPECT_TRUE(CloseHandle(f));
    // A handle is good for one close; after that closing and reading both report it as invalid.
    EXPECT_FALSE(CloseHandle(f));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    EXPECT_EQ(ReadFile(f, buf, 1, &done, nullptr), FALSE);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

TEST_F(FileTest, CreationDispositions) {
    MakeFile("Old.txt", "old");
    // The cases run in order in one folder and build on each other. CREATE_ALWAYS empties the old
    // file but keeps it as Old.txt, so the last case expects it empty, and New.Txt must be missing
    // until OPEN_ALWAYS makes it.
    struct Case {
        const char* name;
        DWORD disposition;
        bool opens;
        // Not just for failures: opening a file that was already there succeeds and still sets
        // ERROR_ALREADY_EXISTS under OPEN_ALWAYS and CREATE_ALWAYS.
        DWORD error;
        // Null means that no such file may exist after the call.
        const char* contentsAfter;  // of the file as stored on disk
        const char* hostName;
    } cases[] = {
        {"OLD.TXT", OPEN_EXISTING, true, ERROR_SUCCESS, "old", "Old.txt"},
        {"old.txt", OPEN_ALWAYS, true, ERROR_ALREADY_EXISTS, "old", "Old.txt"},
        {"Old.txt", CREATE_NEW, false, ERROR_FILE_EXISTS, "old", "Old.txt"},
        {"old.TXT", CREATE_ALWAYS, true, ERROR_ALREADY_EXISTS, "", "Old.txt"},
        {"New.Txt", OPEN_EXISTING, false, ERROR_FILE_NOT_FOUND, nullptr, "New.Txt"},
        {"New.Txt", TRUNCATE_EXISTING, false, ERROR_FILE_NOT_FOUND, nullptr, "New.Txt"},
        {"New.Txt", OPEN_ALWAYS, true, ERROR_SUCCESS, "", "New.Txt"},
        {"NoFolder\\x.txt", CREATE_ALWAYS, false, ERROR_PATH_NOT_FOUND, nullptr, "NoFolder/x.txt"},
        {"Old.txt", 0, false, ERROR_INVALID_PARAMETER, "", "Old.txt"},
    };
    for (const Case& c : cases) {
        HANDLE f = CreateFileA(c.name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr, c.disposition,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
        EXPECT_EQ(f != INVALID_HANDLE_VALUE, c.opens) << c.name << " " << c.disposition;
        EXPECT_EQ(GetLastError(), c.error) << c.name << " " << c.disposition;
        if (f != INVALID_HANDLE_VALUE) CloseHandle(f);
        if (c.contentsAfter) EXPECT_EQ(HostContents(c.hostName), c.contentsAfter) << c.name;
        else EXPECT_FALSE(std::filesystem::exists(c.hostName)) << c.name;
    }
}

TEST_F(FileTest, AccessIsChecked) {
    MakeFile("f.bin", "abc");
    HANDLE f = CreateFileA("F.BIN", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(f, INVALID_HANDLE_VALUE);
    // Starts at 7 so that the zero below proves the failed write set the count.
    DWORD done = 7;
    EXPECT_FALSE(WriteFile(f, "x", 1, &done, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    EXPECT_EQ(done, 0u);
    CloseHandle(f);
    std::filesystem::create_directory("Folder");
    // Folders are refused even for reading, with the same error as a forbidden write.
    EXPECT_EQ(CreateFileA("folder", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
}

TEST_F(FileTest, DeleteAndAttributes) {
    MakeFile("Save/Slot.dat", "x");
    EXPECT_EQ(GetFileAttributesA("SAVE"), FILE_ATTRIBUTE_DIRECTORY);
    EXPECT_EQ(GetFileAttributesA("save\\slot.DAT"), FILE_ATTRIBUTE_NORMAL);
    // With the folder there and the last name missing, the error is file not found. If a folder on
    // the way is missing, it is path not found.
    EXPECT_EQ(GetFileAttributesA("save\\none"), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(GetFileAttributesA("none\\none"), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);

    EXPECT_FALSE(DeleteFileA("SAVE"));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    EXPECT_TRUE(DeleteFileA("SAVE\\SLOT.DAT"));
    EXPECT_FALSE(std::filesystem::exists("Save/Slot.dat"));
    EXPECT_FALSE(DeleteFileA("SAVE\\SLOT.DAT"));
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
}

// A rename that replaces a file, with or without waiting for the disk; a
// missing source fails either way and leaves the target alone.
TEST_F(FileTest, MoveReplacesInOneStep) {
    // Both files are made afresh in each round, since the first round leaves the target replaced
    // and the source gone.
    for (const DWORD flags : {MOVEFILE_REPLACE_EXISTING, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH}) {
        MakeFile("Save/Slot.dat", "old");
        MakeFile("Save/Slot.dat.tmp", "new");
        EXPECT_TRUE(MoveFileExA("SAVE\\SLOT.DAT.TMP", "Save\\Slot.dat", flags)) << flags;
        EXPECT_EQ(HostContents("Save/Slot.dat"), "new") << flags;
        EXPECT_FALSE(std::filesystem::exists("Save/Slot.dat.tmp")) << flags;
        // The source was moved away by the call above, so this fails, and the target must keep
        // "new".
        EXPECT_FALSE(MoveFileExA("Save\\Slot.dat.tmp", "Save\\Slot.dat", flags)) << flags;
        EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND) << flags;
        EXPECT_EQ(HostContents("Save/Slot.dat"), "new") << flags;
    }
    MakeFile("a", "1");
    MakeFile("b", "2");
    EXPECT_FALSE(MoveFileExA("a", "b", MOVEFILE_WRITE_THROUGH));  // no replacing without the flag
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
}

TEST_F(FileTest, FileTimesOrderWrites) {
    MakeFile("old.cfg", "a");
    MakeFile("new.cfb", "b");
    // Set explicitly, because two files written one after the other could get times too close to
    // compare.
    std::filesystem::last_write_time("old.cfg", std::filesystem::file_time_type::clock::now() - std::chrono::hours(1));
    FILETIME times[2];
    const char* names[2] = {"OLD.CFG", "NEW.CFB"};
    for (int i = 0; i < 2; ++i) {
        HANDLE f = CreateFileA(names[i], GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(f, INVALID_HANDLE_VALUE);
        // Only the last write time is asked for; the creation and access times may be null.
        ASSERT_TRUE(GetFileTime(f, nullptr, nullptr, &times[i]));
        CloseHandle(f);
    }
    EXPECT_EQ(CompareFileTime(&times[0], &times[1]), -1);
    EXPECT_EQ(CompareFileTime(&times[1], &times[0]), 1);
    EXPECT_EQ(CompareFileTime(&times[1], &times[1]), 0);
    // 100-nanosecond steps since 1601: an hour apart, and after the year 2000.
    auto value = [](const FILETIME& t) { return (static_cast<std::uint64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime; };
    // One hour is 3600 s times 10,000,000 steps, or 36e9. The tolerance of 1e7 is one second, for
    // the time between writing the second file and reading the clock.
    EXPECT_NEAR(static_cast<double>(value(times[1]) - value(times[0])), 36e9, 1e7);
    EXPECT_GT(value(times[0]), 125911584000000000ull);
}

}  // namespace
