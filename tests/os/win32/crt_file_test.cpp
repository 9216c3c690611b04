/*
 * Checks the streams Win_fopen returns: MakeFile puts exact bytes on disk, ordinary stdio calls
 * read or write through the stream, and HostContents shows what ended up on disk. In text mode a
 * CR LF on disk counts as one LF for reads, writes, seeks and positions alike, while binary modes
 * pass bytes through. Each stream is closed before its file is checked, since buffered output may
 * not reach the disk earlier.
 */
#include "os/win32/crt_file.h"

#include <cstring>

#include "os/win32/temp_folder.h"

namespace {

using CrtFileTest = TempFolderTest;

TEST_F(CrtFileTest, TextModeReadsCrLfAsLf) {
    // A CR LF that straddles the stream's buffer boundary is joined as well.
    std::string big(4095, 'a');
    // Only the pair CR LF is joined. The CR before x and the CR that ends the file have no LF
    // after them and must come through as they are.
    std::string raw = "one\r\ntwo\rx\r\n\r\n" + big + "\r\nlast\r";
    MakeFile("Streams/Flags.cfg", raw);

    FILE* f = Win_fopen("streams\\FLAGS.cfg", "r");
    ASSERT_NE(f, nullptr);
    char line[8192];
    ASSERT_NE(fgets(line, sizeof(line), f), nullptr);
    EXPECT_STREQ(line, "one\n");
    ASSERT_NE(fgets(line, sizeof(line), f), nullptr);
    EXPECT_STREQ(line, "two\rx\n");
    ASSERT_NE(fgets(line, sizeof(line), f), nullptr);
    EXPECT_STREQ(line, "\n");
    ASSERT_NE(fgets(line, sizeof(line), f), nullptr);
    EXPECT_EQ(std::string(line), big + "\n");
    ASSERT_NE(fgets(line, sizeof(line), f), nullptr);
    EXPECT_STREQ(line, "last\r");
    EXPECT_EQ(fgets(line, sizeof(line), f), nullptr);
    EXPECT_TRUE(feof(f));
    fclose(f);

    // One byte at a time gives the same text.
    f = Win_fopen("Streams\\Flags.cfg", "rt");
    ASSERT_NE(f, nullptr);
    // With no buffer, a one-byte fread can split a CR LF pair, so the joining can't depend on
    // seeing both bytes in one call. setvbuf has to come before the first read.
    setvbuf(f, nullptr, _IONBF, 0);
    std::string text;
    char c;
    while (fread(&c, 1, 1, f) == 1) text += c;
    fclose(f);
    EXPECT_EQ(text, "one\ntwo\rx\n\n" + big + "\nlast\r");
}

TEST_F(CrtFileTest, TextModeReadsEndAtCtrlZ) {
    MakeFile("game.ver", std::string("v1.0\r\n\x1A") + "junk after the end\r\n");
    FILE* f = Win_fopen("game.ver", "r");
    ASSERT_NE(f, nullptr);
    char text[64];
    EXPECT_EQ(fread(text, 1, sizeof(text), f), 5u);
    EXPECT_EQ(std::string(text, 5), "v1.0\n");
    EXPECT_TRUE(feof(f));
    // The size found by seeking to the end is what reads give.
    ASSERT_EQ(fseek(f, 0, SEEK_END), 0);
    EXPECT_EQ(ftell(f), 5);
    fclose(f);
    // Binary reads see every byte.
    f = Win_fopen("game.ver", "rb");
    ASSERT_NE(f, nullptr);
    // Six bytes up to the CR LF, the 0x1A and 20 bytes after it make 27.
    EXPECT_EQ(fread(text, 1, sizeof(text), f), 27u);
    fclose(f);
}

TEST_F(CrtFileTest, BinaryModeIsRaw) {
    MakeFile("data.bin", "a\r\nb\r");
    FILE* f = Win_fopen("DATA.BIN", "rb");
    ASSERT_NE(f, nullptr);
    char buf[16];
    EXPECT_EQ(fread(buf, 1, sizeof(buf), f), 5u);
    EXPECT_EQ(std::memcmp(buf, "a\r\nb\r", 5), 0);
    fclose(f);

    f = Win_fopen("Out.bin", "wb");
    ASSERT_NE(f, nullptr);
    fputs("x\ny\r\n", f);
    fclose(f);
    EXPECT_EQ(HostContents("Out.bin"), "x\ny\r\n");
}

TEST_F(CrtFileTest, TextModeWritesLfAsCrLf) {
    // The test makes no SaveGame folder, yet the path must still reach Log.txt.
    FILE* f = Win_fopen("SaveGame\\..\\Log.txt", "w");
    ASSERT_NE(f, nullptr);
    fputs("a\nb\n", f);
    fclose(f);
    f = Win_fopen("LOG.TXT", "a");
    ASSERT_NE(f, nullptr);
    fprintf(f, "%s\n", "c");
    fclose(f);
    EXPECT_EQ(HostContents("Log.txt"), "a\r\nb\r\nc\r\n");
}

TEST_F(CrtFileTest, TextModePositionsCountCrLfAsOneByte) {
    // Ten bytes on disk read as eight: 3 + 3 + 2. Position 3, after the first line, is therefore
    // byte 4 on disk.
    MakeFile("t.txt", "ab\r\ncd\r\nef");
    FILE* f = Win_fopen("t.txt", "r");
    ASSERT_NE(f, nullptr);
    char line[16];
    ASSERT_NE(fgets(line, sizeof(line), f), nullptr);
    long afterFirst = ftell(f);
    EXPECT_EQ(afterFirst, 3);
    ASSERT_EQ(fseek(f, 0, SEEK_END), 0);
    EXPECT_EQ(ftell(f), 8);  // the 8 bytes a read gives
    ASSERT_EQ(fseek(f, afterFirst, SEEK_SET), 0);
    ASSERT_NE(fgets(line, sizeof(line), f), nullptr);
    EXPECT_STREQ(line, "cd\n");
    ASSERT_EQ(fseek(f, -1, SEEK_CUR), 0);
    EXPECT_EQ(fgetc(f), '\n');
    EXPECT_EQ(fgetc(f), 'e');
    rewind(f);
    char all[16];
    EXPECT_EQ(fread(all, 1, sizeof(all), f), 8u);
    fclose(f);

    // Writing after a seek lands where the reads left off.
    f = Win_fopen("t.txt", "r+");
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(fseek(f, 3, SEEK_SET), 0);
    // X CR LF overwrites c, d and CR on disk. The LF of the old pair stays behind alone, and later
    // positions count it as one byte.
    fputs("X\n", f);
    EXPECT_EQ(ftell(f), 5);
    fclose(f);
    EXPECT_EQ(HostContents("t.txt"), "ab\r\nX\r\n\nef");

    f = Win_fopen("t.txt", "a");
    ASSERT_NE(f, nullptr);
    fputs("\n", f);
    EXPECT_EQ(ftell(f), 9);
    fclose(f);
    EXPECT_EQ(HostContents("t.txt"), "ab\r\nX\r\n\nef\r\n");
    f = Win_fopen("t.txt", "r");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(fread(all, 1, sizeof(all), f), 9u);
    fclose(f);
}

TEST_F(CrtFileTest, MissingFilesAndBadModesFail) {
    EXPECT_EQ(Win_fopen("Nowhere\\x.txt", "r"), nullptr);
    EXPECT_EQ(Win_fopen("x.txt", "q"), nullptr);
    EXPECT_EQ(Win_fopen("", "w"), nullptr);
    EXPECT_EQ(Win_fopen("Nowhere\\x.txt", "w"), nullptr);
    std::filesystem::create_directory("Streams");
    // A folder must not open, although fopen on Linux accepts one for reading.
    EXPECT_EQ(Win_fopen("streams", "r"), nullptr);
    EXPECT_EQ(Win_fopen("streams", "rb"), nullptr);
}

}  // namespace
