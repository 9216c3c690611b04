/*
 * Checks chunk headers, chunk search and the typed stream reads and writes against bytes written
 * out by hand. Input is put together in a byte vector, opened as a memory stream by the fixture
 * and read back; output is captured from a memory stream and compared byte for byte. Failures are
 * judged by both the return value and the error record, since some calls succeed and still report
 * an error. The engine has to be running while a stream is open.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "../startedengine.h"
#include "memorybytes.h"
#include "renderlib/src/engine.h"
#include "renderlib/src/plcore/chunk.h"
#include "renderlib/src/plcore/stream.h"

namespace {

using Bytes = std::vector<u8>;

// Low byte first whatever the host's byte order: 0x1234 becomes 34 12 00 00.
void Append32(Bytes& bytes, u32 value) {
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<u8>(value >> (8 * i)));
}

// A chunk as the format's table lays it out: type, length, library id, body.
void AppendChunk(Bytes& bytes, u32 type, u32 libraryId, const Bytes& body, u32 length = ~0u) {
    Append32(bytes, type);
    // A length of ~0u stands for the real body size. Any other value goes out as given, which lets
    // a test write a header that lies about its body.
    Append32(bytes, length == ~0u ? static_cast<u32>(body.size()) : length);
    Append32(bytes, libraryId);
    bytes.insert(bytes.end(), body.begin(), body.end());
}

// Holds one input stream at a time together with the bytes behind it.
class Chunks : public StartedEngine {
protected:
    void TearDown() override {
        // The stream is closed while the engine is still up; the base class takes the engine down
        // after that.
        if (in_) StreamClose(in_, nullptr);
        StartedEngine::TearDown();
    }
    // Opens a stream over a copy of the bytes and replaces the previous one. The old stream is
    // closed first, because assigning source_ may move the memory it reads from. Copy and block
    // are members so that they outlive this call.
    Stream* Reading(const Bytes& bytes) {
        if (in_) StreamClose(in_, nullptr);
        source_ = bytes;
        block_ = MemoryBlock{source_.data(), source_.size()};
        in_ = StreamOpen(StreamTypeMemory, StreamAccessRead, &block_);
        return in_;
    }
    Bytes source_;
    MemoryBlock block_{};
    Stream* in_ = nullptr;
};

TEST_F(Chunks, WritesHeadersAtTheCurrentVersionByteForByte) {
    // Three little-endian words: type 0x10, length 0x1234, library id 0x1400FFFF.
    const Bytes expected = {0x10, 0x00, 0x00, 0x00, 0x34, 0x12, 0x00, 0x00, 0xFF, 0xFF, 0x00, 0x14};
    EXPECT_EQ(
        MemoryStreamBytes([](Stream* s) { StreamWriteChunkHeader(s, 0x10, 0x1234, LibraryVersion, LibraryBuild); }),
        expected);
    EXPECT_EQ(ChunkLibraryId(0x35000, 0xFFFF), 0x1400FFFFu);
    // Version 0x34005 less 0x30000 is 0x4005. The 0x4000 shifted up 14 bits gives 0x10000000, the
    // 5 goes in at bit 16, and the build fills the low 16 bits.
    EXPECT_EQ(ChunkLibraryId(0x34005, 0x0123), 0x10050123u);
}

TEST_F(Chunks, DecodesOldAndCurrentLibraryIds) {
    struct Case {
        u32 id, version, build;
    };
    // An old id is the version without its last two hex digits and has no build: 0x310 stands for
    // 0x31000. The others pack version and build into one word.
    const Case cases[] = {
        {0x310, 0x31000, 0},            // old form
        {0x1400FFFF, 0x35000, 0xFFFF},  // what writers emit
        {0x0C01FFFF, 0x33001, 0xFFFF},
        {0x10050123, 0x34005, 0x0123},
        {0x18000000, 0x36000, 0},
    };
    for (const Case& c : cases) {
        Bytes bytes;
        AppendChunk(bytes, 0x7, c.id, {});
        ASSERT_NE(Reading(bytes), nullptr);
        // The length starts at 1 so that the expected 0 proves it was written.
        u32 type = 0, length = 1, version = 0, build = 0;
        ASSERT_EQ(StreamReadChunkHeader(in_, &type, &length, &version, &build), 1);
        EXPECT_EQ(type, 0x7u);
        EXPECT_EQ(length, 0u);
        EXPECT_EQ(version, c.version) << std::hex << c.id;
        EXPECT_EQ(build, c.build) << std::hex << c.id;
        EXPECT_EQ(StreamModuleGlobals()->lastChunk.version, c.version);
        EXPECT_EQ(StreamModuleGlobals()->lastChunk.isComplex, 1);  // type 7 is a container
    }
    Bytes plain;
    AppendChunk(plain, ChunkStruct, 0x1400FFFF, {});
    Reading(plain);
    // All outputs may be null; the header is still consumed and recorded in lastChunk.
    ASSERT_EQ(StreamReadChunkHeader(in_, nullptr, nullptr, nullptr, nullptr), 1);
    EXPECT_EQ(StreamModuleGlobals()->lastChunk.isComplex, 0);
}

TEST_F(Chunks, FindChunkAcceptsVersionsFrom31000To35000AndReportsOldOnes) {
    struct Case {
        u32 id;
        i32 found;
        ErrorRecord error;
    };
    // Acceptance and error are separate results. Versions up to 0x33000 report a bad version even
    // where the chunk is found, 0x33001 to 0x35000 are found without an error, and above that the
    // search fails.
    const ErrorRecord versionError = CoreError(ErrBadVersion);
    const Case cases[] = {
        {0x300, 0, versionError},         // 0x30000, old form
        {0x03FF0000, 0, versionError},    // 0x30F3F
        {0x310, 1, versionError},         // 0x31000, old form: read, and reported
        {0x0400FFFF, 1, versionError},    // 0x31000
        {0x0C00FFFF, 1, versionError},    // 0x33000
        {0x0C01FFFF, 1, NoError},         // 0x33001
        {0x1000FFFF, 1, NoError},         // 0x34000
        {0x1400FFFF, 1, NoError},         // 0x35000
        {0x1401FFFF, 0, versionError},    // 0x35001
        {0x1800FFFF, 0, versionError},    // 0x36000
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        Bytes bytes;
        AppendChunk(bytes, ChunkStruct, c.id, {1, 2, 3, 4});
        Reading(bytes);
        u32 length = 0, version = 0;
        EXPECT_EQ(StreamFindChunk(in_, ChunkStruct, &length, &version), c.found);
        EXPECT_EQ(TakeError(), c.error);
        if (c.found) {
            EXPECT_EQ(length, 4u);
            // A successful search leaves the stream at the first byte of the body.
            u8 body[4];
            EXPECT_EQ(StreamRead(in_, body, 4), 4u);
            EXPECT_EQ(body[3], 4);
        }
    }
}

// The search passes over chunks of other types by their length, known type or not, and raises no
// error on the way.
TEST_F(Chunks, FindChunkSkipsOtherChunksAndStopsAtTheEnd) {
    Bytes bytes;
    AppendChunk(bytes, 0x9999, 0x1400FFFF, {9, 9, 9, 9, 9, 9, 9, 9});  // unknown
    AppendChunk(bytes, ChunkString, 0x1400FFFF, {'a', 0, 0, 0});
    AppendChunk(bytes, ChunkStruct, 0x1400FFFF, {7, 0, 0, 0});
    Reading(bytes);
    u32 length = 0;
    ASSERT_EQ(StreamFindChunk(in_, ChunkStruct, &length, nullptr), 1);
    i32 value = 0;
    ASSERT_EQ(StreamReadInt32(in_, &value, 4), in_);
    EXPECT_EQ(value, 7);
    EXPECT_EQ(TakeError(), NoError);

    Reading(bytes);
    // No chunk matches, so the search runs through all three and ends with the end-of-stream
    // error.
    EXPECT_EQ(StreamFindChunk(in_, ChunkTexture, nullptr, nullptr), 0);
    EXPECT_EQ(TakeError(), CoreError(ErrEndOfStream));
}

TEST_F(Chunks, LengthsPastTheEndAndShortHeadersFail) {
    Bytes huge;
    // The body really has 4 bytes and a struct chunk follows it. The skip must fail on the claimed
    // length instead of reaching that chunk.
    AppendChunk(huge, 0x9999, 0x1400FFFF, {1, 2, 3, 4}, 0xFFFFFFF0u);
    AppendChunk(huge, ChunkStruct, 0x1400FFFF, {});
    Reading(huge);
    EXPECT_EQ(StreamFindChunk(in_, ChunkStruct, nullptr, nullptr), 0);
    EXPECT_EQ(TakeError(), CoreError(ErrEndOfStream));

    // Five bytes hold the type word and one byte of the length, short of the 12 a header takes.
    Reading(Bytes{1, 0, 0, 0, 4});
    u32 type = 0;
    EXPECT_EQ(StreamReadChunkHeader(in_, &type, nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(TakeError(), CoreError(ErrEndOfStream));
}

TEST_F(Chunks, WordsGoOutLittleEndianAndComeBack) {
    std::vector<f32> reals(100);
    for (std::size_t i = 0; i < reals.size(); ++i) reals[i] = 0.5f + static_cast<f32>(i);
    const i32 ints[] = {1, -2, 0x12345678};
    const Bytes bytes = MemoryStreamBytes([&](Stream* s) {
        ASSERT_EQ(StreamWriteInt32(s, ints, sizeof ints), s);
        ASSERT_EQ(StreamWriteReal(s, reals.data(), reals.size() * 4), s);
    });
    ASSERT_EQ(bytes.size(), 12u + 400u);
    // -2 is 0xFFFFFFFE, so its low byte FE comes first.
    const Bytes intBytes = {1, 0, 0, 0, 0xFE, 0xFF, 0xFF, 0xFF, 0x78, 0x56, 0x34, 0x12};
    EXPECT_TRUE(std::equal(intBytes.begin(), intBytes.end(), bytes.begin()));
    // 0.5 and, past the first 256 bytes, 99.5.
    EXPECT_EQ(Bytes(bytes.begin() + 12, bytes.begin() + 16), (Bytes{0x00, 0x00, 0x00, 0x3F}));
    // 99.5 is 0x42C70000 as a 32-bit float.
    EXPECT_EQ(Bytes(bytes.end() - 4, bytes.end()), (Bytes{0x00, 0x00, 0xC7, 0x42}));

    Reading(bytes);
    i32 back[3] = {};
    ASSERT_EQ(StreamReadInt32(in_, back, sizeof back), in_);
    EXPECT_EQ(back[1], -2);
    EXPECT_EQ(back[2], 0x12345678);

    // A null source is refused before a byte reaches the stream.
    EXPECT_EQ(MemoryStreamBytes([](Stream* s) { EXPECT_EQ(StreamWriteInt32(s, nullptr, 3), nullptr); }).size(), 0u);
    TakeError();
}

TEST_F(Chunks, ReadInt32FailsOnlyWhenNothingCameIn) {
    // One whole word and half of another. The first read asks for 8 bytes, gets some and so
    // returns the stream, though it reports the end; the next finds nothing left and returns null.
    Reading(Bytes{5, 0, 0, 0, 6, 0});
    i32 words[2] = {0, 0};
    EXPECT_EQ(StreamReadInt32(in_, words, 8), in_);
    EXPECT_EQ(words[0], 5);
    EXPECT_EQ(TakeError(), CoreError(ErrEndOfStream));
    EXPECT_EQ(StreamReadInt32(in_, words, 4), nullptr);
    EXPECT_EQ(TakeError(), CoreError(ErrEndOfStream));
}

TEST_F(Chunks, WideCharactersKeepTheirLowBytes) {
    // Four 16-bit characters. The third is 0x0143, of which the low byte 0x43, a 'C', remains.
    const Bytes wide = {'A', 0, 'b', 0, 'C', 1, 0, 0};
    Reading(wide);
    char name[8];
    // The filler shows that the terminator was written by the read and was not there before.
    std::memset(name, 'x', sizeof name);
    ASSERT_EQ(StreamReadWideChars(name, in_, wide.size()), name);
    EXPECT_STREQ(name, "AbC");

    // Longer than one piece, into an allocated buffer.
    Bytes longer;
    // The 600 source bytes contain no terminator, so the length of 300 also checks that the read
    // adds one.
    for (int i = 0; i < 300; ++i) longer.insert(longer.end(), {static_cast<u8>('a' + i % 26), 0});
    Reading(longer);
    char* text = StreamReadWideChars(nullptr, in_, longer.size());
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(std::strlen(text), 300u);
    EXPECT_EQ(text[299], 'a' + 299 % 26);
    // With a null destination the buffer belongs to the caller, who frees it through the engine's
    // memory functions.
    engineInstance->memoryFuncs.free(text);

    // A length beyond what the stream holds is a failed read, not an
    // allocation of that length.
    Reading(wide);
    EXPECT_EQ(StreamReadWideChars(nullptr, in_, 0xFFFFFFF0u), nullptr);
    EXPECT_EQ(TakeError(), CoreError(ErrEndOfStream));
}

}  // namespace
