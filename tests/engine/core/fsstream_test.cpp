/*
 * Checks the typed stream functions by writing values, comparing the file's bytes with a sequence
 * built by hand, and reading them back. Comparing bytes catches an error that writing and reading
 * would share. Streams carry no type marks, so reads must follow the order and sizes of the
 * writes. Strings are stored as a length word and padded text; the reader takes the length first
 * and hands it to the string call. Other tests cover padding, short files and open modes.
 */
#include "engine/core/fsstream.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "gamefolder_fixture.h"

namespace {

using TypedStreams = GameFolderTest;

std::string Bytes(std::initializer_list<int> values) {
    std::string bytes;
    for (int v : values) bytes += static_cast<char>(v);
    return bytes;
}

TEST_F(TypedStreams, WritesLittleEndianWordsFloatsMatricesAndPaddedStrings) {
    std::filesystem::create_directory("Data");
    Stream* out = Fs_OpenStream("Typed.bin", "w");
    ASSERT_NE(out, nullptr);
    const u32 words[] = {1, 0x80000000u};
    const u16 halves[] = {0x1234};
    const f32 floats[] = {1.0f};
    const f32 vector[] = {-2.0f, 0.5f, 0.0f};
    // The fields go in order: right, flags, up, pad, at, pad, position, pad. The flags 0x20003
    // must appear in the file as 03 00 02 00.
    Matrix matrix{{1, 0, 0}, 0x20003, {0, 1, 0}, 0, {0, 0, 1}, 0, {4, 5, 6}, 0};
    EXPECT_EQ(Fs_WriteInt32Array(out, words, 2), 1u);
    EXPECT_EQ(Fs_WriteInt16Array(out, halves, 1), 1u);
    EXPECT_EQ(Fs_WriteFloatArray(out, floats, 1), 1u);
    EXPECT_EQ(Fs_WriteVector3Array(out, vector, 1), 1u);
    EXPECT_EQ(Fs_WriteMatrix(out, &matrix), 1u);
    EXPECT_EQ(Fs_WriteString(out, "abc", 3), 1u);
    EXPECT_EQ(Fs_WriteString(out, "abcd", 4), 1u);
    EXPECT_EQ(Fs_WriteString(out, "", 0), 1u);
    Fs_CloseStream(out);

    const std::string one = Bytes({0, 0, 0x80, 0x3F});
    const std::string zero = Bytes({0, 0, 0, 0});
    // Floats appear as their IEEE bits, lowest byte first: 1.0 is 0x3F800000, -2.0 is 0xC0000000
    // and 0.5 is 0x3F000000.
    const std::string expected = Bytes({1, 0, 0, 0, 0, 0, 0, 0x80}) + Bytes({0x34, 0x12}) + one +
                                 Bytes({0, 0, 0, 0xC0, 0, 0, 0, 0x3F}) + zero +
                                 // the matrix: right, flags, up, pad, at, pad, position, pad
                                 one + zero + zero + Bytes({3, 0, 2, 0}) + zero + one + zero + zero + zero + zero +
                                 one + zero + Bytes({0, 0, 0x80, 0x40, 0, 0, 0xA0, 0x40, 0, 0, 0xC0, 0x40}) + zero +
                                 // "abc": length, three characters, terminator, a zero word
                                 Bytes({3, 0, 0, 0, 'a', 'b', 'c', 0, 0, 0, 0, 0}) +
                                 Bytes({4, 0, 0, 0, 'a', 'b', 'c', 'd', 0, 0, 0, 0}) + zero + zero;
    const std::string written = HostContents("Data/Typed.bin");
    EXPECT_EQ(written, expected);

    Stream* in = Fs_OpenStream("typed.BIN", "r");
    ASSERT_NE(in, nullptr);
    u32 readWords[2];
    u16 readHalf;
    f32 readFloat, readVector[3];
    Matrix readMatrix{};
    char text[8];
    EXPECT_EQ(Fs_ReadInt32Array(in, readWords, 2), 1u);
    EXPECT_EQ(Fs_ReadInt16Array(in, &readHalf, 1), 1u);
    // Reading zero vectors succeeds and takes nothing from the stream, so the next read still
    // finds the single float.
    ASSERT_EQ(Fs_ReadVector3Array(in, &readFloat, 0), 1u);
    u32 floatBits;
    // The float is read as a word to compare its exact bits.
    EXPECT_EQ(Fs_ReadInt32(in, &floatBits), 1u);
    EXPECT_EQ(Fs_ReadVector3Array(in, readVector, 1), 1u);
    EXPECT_EQ(Fs_ReadMatrix(in, &readMatrix), 1u);
    EXPECT_EQ(readWords[1], 0x80000000u);
    EXPECT_EQ(readHalf, 0x1234);
    EXPECT_EQ(floatBits, 0x3F800000u);
    EXPECT_EQ(std::vector<f32>(readVector, readVector + 3), std::vector<f32>(vector, vector + 3));
    EXPECT_EQ(readMatrix.flags, 0x20003u);
    EXPECT_EQ(readMatrix.pos.y, 5.0f);
    for (const char* wanted : {"abc", "abcd", ""}) {
        u32 length;
        ASSERT_EQ(Fs_ReadInt32(in, &length), 1u);
        // The call must also skip the padding, or the next round would read its length from the
        // wrong place.
        ASSERT_EQ(Fs_ReadString(in, text, sizeof(text), length), 1u);
        EXPECT_STREQ(text, wanted);
    }
    u32 past;
    // Everything written has been consumed, so one more word has to fail.
    EXPECT_EQ(Fs_ReadInt32(in, &past), 0u);
    Fs_CloseStream(in);
}

TEST_F(TypedStreams, PadsEveryTextLengthToWholeWords) {
    std::filesystem::create_directory("Data");
    // Lengths 0 to 9 pass through each remainder of four more than once.
    for (u32 length = 0; length <= 9; ++length) {
        SCOPED_TRACE(length);
        const std::string text = std::string("abcdefghij").substr(0, length);
        Stream* out = Fs_OpenStream("Text.bin", "w");
        ASSERT_NE(out, nullptr);
        ASSERT_EQ(Fs_WriteString(out, text.c_str(), length), 1u);
        Fs_CloseStream(out);
        const std::string written = HostContents("Data/Text.bin");
        // The 4 is the length word. For three characters, 4 + 8 = 12 bytes are written.
        EXPECT_EQ(written.size(), 4 + Fs_PaddedStringBytes(length));
        EXPECT_EQ(written.size() % 4, 0u);
        EXPECT_EQ(written.substr(4, length), text);
        // Nothing but zero bytes may follow the text, so no stray memory gets into the file.
        EXPECT_EQ(written.find_first_not_of('\0', 4 + length), std::string::npos);
    }
    EXPECT_EQ(Fs_PaddedStringBytes(3), 8u);
    EXPECT_EQ(Fs_PaddedStringBytes(4), 8u);
}

TEST_F(TypedStreams, RefusesShortReadsAndTextsLargerThanTheirDestination) {
    // The length word promises nine characters, but only three follow.
    MakeFile("Data/Short.bin", Bytes({9, 0, 0, 0, 'a', 'b', 'c'}));
    Stream* in = Fs_OpenStream("Short.bin", "r");
    ASSERT_NE(in, nullptr);
    u32 length;
    ASSERT_EQ(Fs_ReadInt32(in, &length), 1u);
    char small[4] = "xyz";
    EXPECT_EQ(Fs_ReadString(in, small, sizeof(small), length), 0u);  // 9 + 1 > 4: nothing read
    EXPECT_STREQ(small, "xyz");
    char large[16];
    // 9 + 1 fits into 16 bytes, so this time the read starts and fails at the end of the file.
    EXPECT_EQ(Fs_ReadString(in, large, sizeof(large), length), 0u);  // the file ends first
    Fs_CloseStream(in);

    in = Fs_OpenStream("Short.bin", "r");
    ASSERT_NE(in, nullptr);
    u32 words[2];
    // Two words need 8 bytes and the file has 7; a partial array counts as failure.
    EXPECT_EQ(Fs_ReadInt32Array(in, words, 2), 0u);
    Fs_CloseStream(in);
    Matrix matrix;
    in = Fs_OpenStream("Short.bin", "r");
    EXPECT_EQ(Fs_ReadMatrix(in, &matrix), 0u);
    Fs_CloseStream(in);
}

TEST_F(TypedStreams, OpensByTheFirstCharacterOfTheMode) {
    MakeFile("Data/Log.bin", "ab");
    // Only the first character selects the mode: "x" and an empty mode are refused, while "ab"
    // appends.
    EXPECT_EQ(Fs_OpenStream("Log.bin", "x"), nullptr);
    EXPECT_EQ(Fs_OpenStream("Log.bin", ""), nullptr);
    EXPECT_EQ(Fs_OpenStream("Missing.bin", "r"), nullptr);
    Stream* append = Fs_OpenStream("Log.bin", "ab");
    ASSERT_NE(append, nullptr);
    // The low byte 0x63 is 'c' and comes first, then 0x64 is 'd'.
    const u16 half[] = {0x6463};
    EXPECT_EQ(Fs_WriteInt16Array(append, half, 1), 1u);
    Fs_CloseStream(append);
    EXPECT_EQ(HostContents("Data/Log.bin"), "abcd");
}

}  // namespace
