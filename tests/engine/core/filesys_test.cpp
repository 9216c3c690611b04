/*
 * Checks the engine's file layer, which maps game names to the data folder and passes calls on
 * through a table of file functions. The first tests need no files: they cover name handling and
 * the results when no table is installed. The rest use a temporary game folder with the table
 * hooked in, and cover text and binary reading, formatted writing and progress reports. The last
 * one checks that the hooks can be taken out again.
 */
#include "engine/core/filesys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gamefolder_fixture.h"
#include "os/win32/clock.h"
#include "os/win32/timer.h"

namespace {

TEST(FileSystem, ResolvesNamesUnderTheDataFolder) {
    struct Case {
        const char* name;
        const char* resolved;
    };
    // Each pair of separators becomes one in a single pass, so three in a row end as two. That
    // pass also removes the doubled separator when a name starts with one.
    const Case cases[] = {
        {"Configs\\Kart.cfg", "DATA\\Configs\\Kart.cfg"},
        {"Configs\\\\Kart.cfg", "DATA\\Configs\\Kart.cfg"},
        {"\\Top", "DATA\\Top"},
        {"a\\\\\\b", "DATA\\a\\\\b"},
        {"", "DATA\\"},
    };
    for (const Case& c : cases) EXPECT_STREQ(Fs_ResolvePath(c.name, 0), c.resolved) << c.name;
    EXPECT_EQ(Fs_ResolvePath(nullptr, 0), nullptr);
    // Names that climb above the data folder or carry a drive are refused; a ".." that stays
    // inside is kept as written.
    for (const char* outside : {"..\\game.ver", "Configs\\..\\..\\..\\etc\\passwd", "C:\\secret"})
        EXPECT_EQ(Fs_ResolvePath(outside, 0), nullptr) << outside;
    EXPECT_STREQ(Fs_ResolvePath("Configs\\..\\Kart.cfg", 0), "DATA\\Configs\\..\\Kart.cfg");
    // The limit is 1024 bytes: "DATA\" takes 5, the name 1018 and the terminator 1.
    EXPECT_EQ(Fs_ResolvePath(std::string(1019, 'x').c_str(), 0), nullptr);
    EXPECT_NE(Fs_ResolvePath(std::string(1018, 'x').c_str(), 0), nullptr);
}

TEST(FileSystem, FindsExtensions) {
    EXPECT_STREQ(Fs_GetExtension("a.b.lws"), "lws");
    EXPECT_STREQ(Fs_GetExtension("name."), "");
    EXPECT_EQ(Fs_GetExtension("name"), nullptr);
    EXPECT_EQ(Fs_GetExtension(nullptr), nullptr);
}

TEST(FileSystem, FailsWithoutAFileTable) {
    Fs_Shutdown();
    EXPECT_EQ(Fs_GetPlatformFileInterface(), nullptr);
    EXPECT_EQ(Fs_Open("x", "r"), nullptr);
    // Any non-null address serves as a handle, since without a table nothing gets to look at it.
    int notAFile;
    char buffer[4];
    EXPECT_EQ(Fs_Read(buffer, 1, 4, &notAFile), 0u);
    EXPECT_EQ(Fs_Tell(&notAFile), -1);
    EXPECT_EQ(Fs_Seek(&notAFile, 0, 0), 0);
    EXPECT_EQ(Fs_Gets(buffer, 4, &notAFile), nullptr);
    EXPECT_EQ(Fs_FileExists("x"), 0u);
}

using Files = GameFolderTest;

TEST_F(Files, OpensReadsAndMeasuresFilesOfTheDataTree) {
    MakeFile("Data/Texts/Lines.txt", "one\r\ntwo\nlast");
    EXPECT_EQ(Fs_FileExists("texts\\LINES.TXT"), 1u);
    EXPECT_EQ(Fs_FileExists("Texts\\Missing.txt"), 0u);
    EXPECT_EQ(Fs_FileExists("Lines.txt"), 0u);
    // The second argument 1 asks for the raw size: 5 + 4 + 4 = 13 bytes.
    EXPECT_EQ(Fs_GetFileSize("Texts\\Lines.txt", 1), 13u);
    EXPECT_EQ(Fs_GetFileSize("Texts\\Lines.txt", 0), 12u);  // CR LF reads as one
    EXPECT_EQ(Fs_GetFileSize("Texts\\Missing.txt", 1), 0u);

    void* file = Fs_Open("Texts\\Lines.txt", "r");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(Fs_GetOpenFileSize(file), 12u);
    char line[16];
    std::vector<std::string> lines;
    while (Fs_ReadLine(line, sizeof(line), file)) lines.push_back(line);
    EXPECT_EQ(lines, (std::vector<std::string>{"one", "two", "last"}));
    EXPECT_EQ(Fs_Seek(file, 4, OsFileSeekSet), 0);
    // Positions in text mode count translated characters: 4 is the "t" of "two", while raw byte 4
    // is still the line feed of the first line.
    EXPECT_EQ(Fs_Tell(file), 4);
    // Fs_Gets keeps the newline that Fs_ReadLine removes.
    EXPECT_STREQ(Fs_Gets(line, sizeof(line), file), "two\n");
    EXPECT_EQ(Fs_Close(file), 0);

    char buffer[32] = {};
    u32 size = 0;
    // Only 4 bytes are copied, but size reports the whole file, so a caller can see that its
    // buffer was too small. The zeroed buffer ends the string here.
    EXPECT_EQ(Fs_ReadWholeFile("Texts\\Lines.txt", &size, buffer, 4), buffer);
    EXPECT_EQ(size, 13u);
    EXPECT_EQ(std::string(buffer), "one\r");
    EXPECT_EQ(Fs_ReadWholeFile("Texts\\Lines.txt", &size, buffer, sizeof(buffer)), buffer);
    EXPECT_EQ(std::string(buffer, size), "one\r\ntwo\nlast");
    EXPECT_EQ(Fs_ReadWholeFile("Texts\\Missing.txt", &size, buffer, sizeof(buffer)), nullptr);
}

TEST_F(Files, PrintsThroughTheTable) {
    std::filesystem::create_directory("Data");
    void* file = Fs_Open("Out.txt", "w");
    ASSERT_NE(file, nullptr);
    EXPECT_GE(Fs_Printf(file, "%s=%d\n", "Laps", 3), 0);
    EXPECT_GE(Fs_Printf(file, "%s", std::string(3000, 'x').c_str()), 0);
    // Closing comes before the host reads the file, so that everything written has reached it.
    Fs_Close(file);
    // Text mode writes CR LF; the long text is cut at the 2 KB buffer.
    const std::string written = HostContents("Data/Out.txt");
    EXPECT_EQ(written.substr(0, 8), "Laps=3\r\n");
    EXPECT_EQ(written.size(), 8u + 2047u);
}

struct Report {
    u32 elapsedMs;
    f32 bytes;
};

// Appends to the vector whose address was registered together with the callback.
void Record(u32 elapsedMs, f32 bytes, void* arg) { static_cast<std::vector<Report>*>(arg)->push_back({elapsedMs, bytes}); }

TEST_F(Files, ReportsProgressAtMostEveryElevenReadsAndHundredMilliseconds) {
    // With the stepped clock, Sleep advances the time by exact amounts, so the elapsed values can
    // be compared for equality.
    Os_ClockSetFixedStep(0.02);
    MakeFile("Data/Big.bin", std::string(4096, 'b'));
    void* file = Fs_Open("Big.bin", "rb");
    ASSERT_NE(file, nullptr);
    std::vector<Report> reports;
    Fs_SetReadProgressCallback(0, Record, &reports);
    char buffer[4];
    // Eleven reads of 2 * 2 bytes make 44 bytes and reach exactly one check of the clock.
    auto read11 = [&] {
        for (int i = 0; i < 11; ++i) ASSERT_EQ(Fs_Read(buffer, 2, 2, file), 2u);
    };
    Sleep(150);
    read11();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].elapsedMs, 150u);
    EXPECT_EQ(reports[0].bytes, 44.0f);
    read11();  // no time has passed
    Sleep(50);
    read11();
    // Now 50 + 60 = 110 ms have passed since the first report, but the clock is looked at only on
    // the eleventh read.
    Sleep(60);
    for (int i = 0; i < 10; ++i) ASSERT_EQ(Fs_Read(buffer, 1, 4, file), 4u);
    EXPECT_EQ(reports.size(), 1u);  // the tenth read after a check does not check
    ASSERT_EQ(Fs_Read(buffer, 1, 4, file), 4u);
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports[1].elapsedMs, 110u);
    // Bytes count from the last report: 33 reads of 4 bytes, not the 176 read in total.
    EXPECT_EQ(reports[1].bytes, 132.0f);

    Fs_ClearReadProgressCallback();
    Sleep(200);
    read11();
    EXPECT_EQ(reports.size(), 2u);
    Fs_Close(file);
    // The clock is global, so the fixed step must not stay for later tests.
    Os_ClockReadEnvironment();
}

TEST_F(Files, KeepsThePlatformTableAndRestoresItsSlots) {
    const OsFileInterface* platform = Fs_GetPlatformFileInterface();
    ASSERT_NE(platform, nullptr);
    OsFileInterface* live = OsGetFileInterface();
    EXPECT_NE(live->read, platform->read);  // hooked for progress
    EXPECT_EQ(live->open, platform->open);
    // Fs_Shutdown has to put back the slots from the saved platform table, including one that it
    // did not hook itself.
    live->getLine = nullptr;  // as a later layer may replace it
    Fs_Init();                // already hooked: changes nothing
    EXPECT_NE(platform->read, live->read);
    Fs_Shutdown();
    EXPECT_EQ(live->read, platform->read);
    EXPECT_EQ(live->getLine, platform->getLine);
    // Hooks the file system in again, as SetUp had left it for TearDown.
    Fs_Init();
}

}  // namespace
