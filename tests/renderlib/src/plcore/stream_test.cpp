/*
 * Checks the four kinds of stream (memory, file name, open file and custom) against one pattern of
 * 300 bytes. WritePattern writes it in three parts, and ReadBackPattern reads it with a skip in
 * between and runs over the end, so every kind must agree on short reads and errors. The rest
 * covers what is special to a kind: how memory grows and who frees it, how paths are matched, and
 * who closes a file. File streams go through a table of functions in the engine, which one test
 * replaces and puts back.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../startedengine.h"
#include "renderlib/src/engine.h"
#include "renderlib/src/plcore/osintf.h"
#include "renderlib/src/plcore/stream.h"
#include "support/temp_folder.h"

namespace {

// The bytes repeat only after 256 places, so data read from a wrong position shows: byte 0 is 1,
// byte 150 is 27 and byte 250 is 215.
const std::vector<u8> data300 = [] {
    std::vector<u8> bytes(300);
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<u8>(i * 7 + 1);
    return bytes;
}();

void WritePattern(Stream* out) {
    for (std::size_t at = 0; at < data300.size(); at += 100) ASSERT_EQ(StreamWrite(out, &data300[at], 100), out);
}

// Reads 100, skips 50, reads 100, then asks for 100 of which 50 remain.
void ReadBackPattern(Stream* in) {
    // The position goes from 0 to 100, by the skip to 150, then to 250. The last read gives the 50
    // bytes left and raises the end-of-stream error, which is left for the caller to check.
    std::vector<u8> got(100);
    ASSERT_EQ(StreamRead(in, got.data(), 100), 100u);
    EXPECT_TRUE(std::equal(got.begin(), got.end(), data300.begin()));
    ASSERT_EQ(StreamSkip(in, 0), in);
    ASSERT_EQ(StreamSkip(in, 50), in);
    ASSERT_EQ(StreamRead(in, got.data(), 100), 100u);
    EXPECT_TRUE(std::equal(got.begin(), got.end(), data300.begin() + 150));
    // Taken before the last read, to show that nothing up to here raised an error.
    EXPECT_EQ(TakeError(), NoError);
    ASSERT_EQ(StreamRead(in, got.data(), 100), 50u);
    EXPECT_TRUE(std::equal(got.begin(), got.begin() + 50, data300.begin() + 250));
}

class Streams : public StartedEngine, protected TempFolder {
protected:
    void SetUp() override {
        StartedEngine::SetUp();
        ASSERT_TRUE(EnterTempFolder("orx-stream"));
    }
    void TearDown() override {
        LeaveTempFolder();
        StartedEngine::TearDown();
    }
    // Reads through the standard library with the exact host path, so it doesn't depend on the
    // engine's path matching. A file that can't be opened gives an empty string.
    static std::string HostFile(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
};

TEST_F(Streams, MemoryStreamsRoundTripAndStopAtTheEnd) {
    Stream* out = StreamOpen(StreamTypeMemory, StreamAccessWrite, nullptr);
    ASSERT_NE(out, nullptr);
    WritePattern(out);
    MemoryBlock block{};
    // Closing hands the block over; from here on the test owns it and has to free it with the
    // engine's memory functions.
    ASSERT_EQ(StreamClose(out, &block), 1);
    ASSERT_EQ(block.length, 300u);

    Stream* in = StreamOpen(StreamTypeMemory, StreamAccessRead, &block);
    ASSERT_NE(in, nullptr);
    ReadBackPattern(in);
    EXPECT_EQ(TakeError(), CoreError(ErrEndOfStream));
    EXPECT_EQ(in->memory.position, 300u);
    ASSERT_EQ(StreamClose(in, nullptr), 1);

    in = StreamOpen(StreamTypeMemory, StreamAccessRead, &block);
    ASSERT_EQ(StreamSkip(in, 290), in);
    EXPECT_EQ(StreamSkip(in, 11), nullptr);
    // A skip of 11 with 10 bytes left fails, yet still moves to the end.
    EXPECT_EQ(in->memory.position, 300u);
    EXPECT_EQ(TakeError(), CoreError(ErrEndOfStream));
    // A reading stream never writes into the caller's block.
    EXPECT_EQ(StreamWrite(in, "x", 1), nullptr);
    EXPECT_EQ(TakeError(), CoreError(ErrStreamAccess));
    StreamClose(in, nullptr);
    // Two reading streams have used the block and neither freed it.
    engineInstance->memoryFuncs.free(block.start);
}

// The first write makes a block of 512, even for no bytes. When a write doesn't fit, the block
// grows by 512 or by the length of that write, whichever is more: 1000 gives 512 + 1000, 100 and
// 500 give 512 + 512, and 600 twice gives 512 + 600 + 600.
TEST_F(Streams, MemoryWritesGrowTheBlockBy512OrByTheLength) {
    struct Case {
        std::vector<std::size_t> writes;
        std::size_t capacity;
    };
    const Case cases[] = {
        {{1000}, 1512},
        {{100, 500}, 1024},
        {{600, 600}, 1712},
        {{512}, 512},
        {{0}, 512},
    };
    const std::vector<u8> source(1200, 0x5A);
    for (const Case& c : cases) {
        Stream* out = StreamOpen(StreamTypeMemory, StreamAccessWrite, nullptr);
        std::size_t total = 0;
        for (std::size_t n : c.writes) {
            ASSERT_EQ(StreamWrite(out, source.data(), n), out);
            total += n;
        }
        EXPECT_EQ(out->memory.size, c.capacity) << c.writes[0];
        MemoryBlock block{};
        StreamClose(out, &block);
        // The block's length is what was written, not the capacity.
        EXPECT_EQ(block.length, total);
        engineInstance->memoryFuncs.free(block.start);
    }
    // Closed without taking the block: the stream frees it.
    Stream* dropped = StreamOpen(StreamTypeMemory, StreamAccessWrite, nullptr);
    ASSERT_EQ(StreamWrite(dropped, source.data(), 10), dropped);
    EXPECT_EQ(StreamClose(dropped, nullptr), 1);
}

TEST_F(Streams, AppendingToAMemoryBlockContinuesAfterIt) {
    // Allocated by the engine's functions because the stream takes the block over and may have to
    // grow it.
    auto* start = static_cast<u8*>(engineInstance->memoryFuncs.alloc(3));
    std::memcpy(start, "abc", 3);
    MemoryBlock block{start, 3};
    Stream* out = StreamOpen(StreamTypeMemory, StreamAccessAppend, &block);
    ASSERT_NE(out, nullptr);
    ASSERT_EQ(StreamWrite(out, "de", 2), out);
    // Growing can move the data, so the block is filled in anew and start must not be used any
    // more.
    ASSERT_EQ(StreamClose(out, &block), 1);
    ASSERT_EQ(block.length, 5u);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(block.start), 5), "abcde");
    engineInstance->memoryFuncs.free(block.start);
}

TEST_F(Streams, FileNameStreamsFindWindowsPathsWithoutCase) {
    std::filesystem::create_directory("Data");
    // The folder exists as Data; the file is created with just the case given here.
    Stream* out = StreamOpen(StreamTypeFileName, StreamAccessWrite, "Data\\Out.BIN");
    ASSERT_NE(out, nullptr);
    WritePattern(out);
    ASSERT_EQ(StreamClose(out, nullptr), 1);
    EXPECT_EQ(HostFile("Data/Out.BIN").size(), 300u);

    Stream* in = StreamOpen(StreamTypeFileName, StreamAccessRead, "data\\out.bin");
    ASSERT_NE(in, nullptr);
    ReadBackPattern(in);
    EXPECT_EQ(TakeError(), CoreError(ErrEndOfStream));
    ASSERT_EQ(StreamClose(in, nullptr), 1);

    // Must find the existing file despite the other case. Were a second file created instead, the
    // first would still hold 300 bytes.
    Stream* more = StreamOpen(StreamTypeFileName, StreamAccessAppend, "DATA\\OUT.bin");
    ASSERT_NE(more, nullptr);
    ASSERT_EQ(StreamWrite(more, "zz", 2), more);
    StreamClose(more, nullptr);
    const std::string host = HostFile("Data/Out.BIN");
    EXPECT_EQ(host.size(), 302u);
    EXPECT_EQ(host.substr(300), "zz");
}

TEST_F(Streams, FileNameStreamsReportWhatCannotBeOpened) {
    EXPECT_EQ(StreamOpen(StreamTypeFileName, StreamAccessRead, "Missing\\none.bin"), nullptr);
    EXPECT_EQ(TakeError(), CoreError(ErrFileOpen));
    // The wrong access type is reported as such, not as a file that failed to open.
    EXPECT_EQ(StreamOpen(StreamTypeFileName, static_cast<StreamAccessType>(7), "x.bin"), nullptr);
    EXPECT_EQ(TakeError(), CoreError(ErrStreamAccess));
    EXPECT_EQ(StreamOpen(static_cast<StreamType>(5), StreamAccessRead, "x.bin"), nullptr);
    EXPECT_EQ(TakeError(), CoreError(ErrStreamType));
    EXPECT_EQ(StreamOpen(StreamTypeMemory, static_cast<StreamAccessType>(0), nullptr), nullptr);
    EXPECT_EQ(TakeError(), CoreError(ErrStreamAccess));
}

TEST_F(Streams, AnOpenFileStaysOpenAfterItsStreamCloses) {
    // The temporary closes at the end of this statement, so the bytes are in the file before it is
    // opened again.
    std::ofstream("held.bin", std::ios::binary).write(reinterpret_cast<const char*>(data300.data()), 300);
    OsFileInterface* files = OsGetFileInterface();
    void* file = files->open("HELD.BIN", "rb");
    ASSERT_NE(file, nullptr);
    Stream* in = StreamOpen(StreamTypeFile, StreamAccessRead, file);
    ASSERT_NE(in, nullptr);
    ReadBackPattern(in);
    EXPECT_EQ(TakeError(), CoreError(ErrEndOfStream));
    ASSERT_EQ(StreamClose(in, nullptr), 1);
    // The position is still at the end of what the stream read, and the test closes the file
    // itself.
    EXPECT_EQ(files->tell(file), 300);
    EXPECT_EQ(files->close(file), 0);
}

TEST_F(Streams, TheDefaultFileInterfaceIsTheRuntimesOverWindowsPaths) {
    std::filesystem::create_directory("Notes");
    OsFileInterface* files = OsGetFileInterface();
    void* out = files->open("Notes\\Day.txt", "w");
    ASSERT_NE(out, nullptr);
    EXPECT_GE(files->putLine("first\nsecond\n", out), 0);
    EXPECT_EQ(files->flush(out), 0);
    EXPECT_EQ(files->close(out), 0);
    EXPECT_EQ(files->exists("NOTES\\day.TXT"), 1);
    EXPECT_EQ(files->exists("Notes\\night.txt"), 0);

    void* in = files->open("notes\\DAY.txt", "r");
    ASSERT_NE(in, nullptr);
    char line[32];
    ASSERT_NE(files->getLine(line, sizeof line, in), nullptr);
    EXPECT_STREQ(line, "first\n");
    // The line read was five letters and a newline. The seek then steps over the s of second.
    EXPECT_EQ(files->tell(in), 6);
    EXPECT_EQ(files->seek(in, 1, OsFileSeekCurrent), 0);
    ASSERT_NE(files->getLine(line, sizeof line, in), nullptr);
    EXPECT_STREQ(line, "econd\n");
    // Reading the last line doesn't set the end mark yet; only the read that finds nothing does.
    EXPECT_EQ(files->endOfFile(in), 0);
    EXPECT_EQ(files->getLine(line, sizeof line, in), nullptr);
    EXPECT_NE(files->endOfFile(in), 0);
    EXPECT_EQ(files->close(in), 0);
}

// A replaced slot serves every later stream, as an archive layer does.
std::vector<std::string> openedNames;
// Records the call and then fails, so no file is needed and the stream open must fail as well.
void* RecordingOpen(const char* name, const char* mode) {
    openedNames.push_back(std::string(name) + " " + mode);
    return nullptr;
}
i64 NoPosition(void*) { return -1; }

TEST_F(Streams, StreamsGoThroughTheReplaceableFileInterface) {
    OsFileInterface* files = OsGetFileInterface();
    // The table belongs to the engine instance, so changing a slot affects all streams opened
    // afterwards.
    ASSERT_EQ(files, &engineInstance->fileFuncs);
    openedNames.clear();
    files->open = RecordingOpen;
    EXPECT_EQ(StreamOpen(StreamTypeFileName, StreamAccessRead, "Textures\\a.png"), nullptr);
    EXPECT_EQ(StreamOpen(StreamTypeFileName, StreamAccessWrite, "b"), nullptr);
    // The names arrive with backslashes and case untouched: matching them to host files is the
    // work of the default open function, and a replacement has to do its own.
    EXPECT_EQ(openedNames, (std::vector<std::string>{"Textures\\a.png rb", "b wb"}));
    // Clears the errors of the two failed opens, which would otherwise spoil the check for no
    // error below.
    TakeError();

    // A file without a position is no stream; nothing is reported.
    files->tell = NoPosition;
    // Only its address is used, since the replaced tell never looks at it.
    int someFile;
    EXPECT_EQ(StreamOpen(StreamTypeFile, StreamAccessRead, &someFile), nullptr);
    EXPECT_EQ(TakeError(), NoError);
    // Puts the default functions back before the fixture is torn down.
    OsFileInterfaceInit();
}

// Backing store for the custom stream. Writes append to bytes without moving position, so the same
// object can be read from its start afterwards.
struct Custom {
    std::vector<u8> bytes;
    std::size_t position = 0;
    int closes = 0;
};

std::size_t CustomRead(void* data, void* buffer, std::size_t length) {
    auto* c = static_cast<Custom*>(data);
    // Cut to what is left, so the end shows as a short count and not as an error.
    const std::size_t n = std::min(length, c->bytes.size() - c->position);
    std::memcpy(buffer, c->bytes.data() + c->position, n);
    c->position += n;
    return n;
}
i32 CustomWrite(void* data, const void* buffer, std::size_t length) {
    auto* c = static_cast<Custom*>(data);
    const u8* b = static_cast<const u8*>(buffer);
    c->bytes.insert(c->bytes.end(), b, b + length);
    return 1;
}
i32 CustomSkip(void* data, std::size_t bytes) {
    auto* c = static_cast<Custom*>(data);
    // Compares with what is left instead of adding to position, so a huge count can't wrap around.
    // A skip that is too long moves nothing.
    if (bytes > c->bytes.size() - c->position) return 0;
    c->position += bytes;
    return 1;
}
void CustomClose(void* data) { ++static_cast<Custom*>(data)->closes; }

TEST_F(Streams, CustomStreamsCallTheCallersFunctions) {
    Custom sink;
    const StreamCustom callbacks{CustomClose, CustomRead, CustomWrite, CustomSkip, &sink};
    Stream* out = StreamOpen(StreamTypeCustom, StreamAccessWrite, &callbacks);
    ASSERT_NE(out, nullptr);
    WritePattern(out);
    ASSERT_EQ(StreamClose(out, nullptr), 1);
    EXPECT_EQ(sink.closes, 1);
    EXPECT_EQ(sink.bytes, data300);

    Stream* in = StreamOpen(StreamTypeCustom, StreamAccessRead, &callbacks);
    ReadBackPattern(in);
    // All 300 bytes have been read, so CustomSkip returns 0, which the stream turns into null.
    EXPECT_EQ(StreamSkip(in, 1), nullptr);
    ASSERT_EQ(StreamClose(in, nullptr), 1);
    // The counter runs over both streams, one close for each.
    EXPECT_EQ(sink.closes, 2);

    // Without callbacks a custom stream reads, writes and skips nothing.
    const StreamCustom none{nullptr, nullptr, nullptr, nullptr, nullptr};
    Stream* empty = StreamOpen(StreamTypeCustom, StreamAccessRead, &none);
    u8 byte;
    EXPECT_EQ(StreamRead(empty, &byte, 1), 0u);
    EXPECT_EQ(StreamWrite(empty, &byte, 1), nullptr);
    EXPECT_EQ(StreamSkip(empty, 1), nullptr);
    // Closing succeeds even without a close callback.
    EXPECT_EQ(StreamClose(empty, nullptr), 1);
}

}  // namespace
