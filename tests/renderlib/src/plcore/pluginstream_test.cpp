/*
 * Checks how plug-in data travels through a stream: one extension chunk holds an inner chunk for
 * each plug-in that has something to write. The fixture registers four plug-ins that differ in
 * their callbacks, and the tests write objects to memory or build the bytes by hand, then read
 * them into an object. Reading must pass over chunks it has no reader for, fail on lengths that
 * don't add up, and leave the stream right behind the extension. The always callback reports
 * through two globals, which are reset whenever the plug-ins are registered.
 */
#include <gtest/gtest.h>

#include <vector>

#include "../startedengine.h"
#include "memorybytes.h"
#include "renderlib/src/engine.h"
#include "renderlib/src/plcore/chunk.h"
#include "renderlib/src/plcore/pluginstream.h"
#include "renderlib/src/plcore/stream.h"

namespace {

using Bytes = std::vector<u8>;

struct Thing {
    i32 base;
};

// Global, while RegisterPlugins adds the same ids for every test. This relies on the engine
// emptying the registry in between, since a second registration of an id is refused.
PluginRegistry thingRegistry = PluginRegistryMake(static_cast<i32>(sizeof(Thing)));

constexpr i32 WordId = 0x101;   // one word
constexpr i32 EmptyId = 0x102;  // writes no chunk
constexpr i32 PairId = 0x103;   // two words, and an always callback
constexpr i32 MuteId = 0x104;   // a size but no writer

i32 alwaysCalls;
i32 alwaysResult;

// Callbacks receive the start of the object and an offset; the plug-in's words begin at their sum.
i32* Data(void* object, i32 offset) { return reinterpret_cast<i32*>(static_cast<u8*>(object) + offset); }
const i32* Data(const void* object, i32 offset) {
    return reinterpret_cast<const i32*>(static_cast<const u8*>(object) + offset);
}

template <i32 Words>
Stream* ReadWords(Stream* stream, i32 length, void* object, i32 offset, i32) {
    // The length comes from the stream. Refusing any other length keeps a chunk from writing
    // beyond the plug-in's words.
    if (length != Words * 4) return nullptr;
    return StreamReadInt32(stream, Data(object, offset), static_cast<std::size_t>(length));
}
template <i32 Words>
Stream* WriteWords(Stream* stream, i32 length, const void* object, i32 offset, i32) {
    return StreamWriteInt32(stream, Data(object, offset), static_cast<std::size_t>(length));
}
template <i32 Bytes>
i32 SizeOf(const void*, i32, i32) {
    return Bytes;
}
// A result of 0 makes the read fail, so alwaysResult lets a test choose the outcome.
i32 Always(void*, i32, i32) {
    ++alwaysCalls;
    return alwaysResult;
}

class PluginDataChunks : public StartedEngine {
protected:
    void RegisterPlugins() override {
        alwaysCalls = 0;
        alwaysResult = 1;
        // Each plug-in gets 8 bytes, enough for the two words of PairId.
        for (i32 id : {WordId, EmptyId, PairId, MuteId})
            ASSERT_GE(PluginRegistryAddPlugin(&thingRegistry, 8, id, nullptr, nullptr, nullptr), 0);
        PluginRegistryAddPluginStream(&thingRegistry, WordId, ReadWords<1>, WriteWords<1>, SizeOf<4>);
        // It has a reader and a writer, so only its size of 0 keeps the chunk out.
        PluginRegistryAddPluginStream(&thingRegistry, EmptyId, ReadWords<1>, WriteWords<1>, SizeOf<0>);
        PluginRegistryAddPluginStream(&thingRegistry, PairId, ReadWords<2>, WriteWords<2>, SizeOf<8>);
        PluginRegistryAddPluginStream(&thingRegistry, MuteId, nullptr, nullptr, SizeOf<4>);
        PluginRegistrySetStreamAlwaysCallBack(&thingRegistry, PairId, Always);
    }
    void TearDown() override {
        for (Bytes* thing : {&a_, &b_}) PluginRegistryDeInitObject(&thingRegistry, thing->data());
        // Closed before the base class stops the engine, which the stream functions need. A test
        // that closes the stream itself must set in_ to null.
        if (in_) StreamClose(in_, nullptr);
        StartedEngine::TearDown();
    }
    // The size is taken from the registry at run time because it includes the plug-in data. The
    // pointer is good until storage is assigned again.
    void* NewThing(Bytes& storage) {
        storage.assign(static_cast<std::size_t>(thingRegistry.sizeOfStruct), 0);
        PluginRegistryInitObject(&thingRegistry, storage.data());
        return storage.data();
    }
    // Gives a reference, so tests both set and check the words through it.
    i32& Word(void* thing, i32 id, i32 index = 0) {
        return Data(thing, PluginRegistryGetPluginOffset(&thingRegistry, id))[index];
    }
    Stream* Reading(const Bytes& bytes) {
        // The stream reads straight from this copy, so it has to live as long as the stream.
        // Calling Reading again replaces it, so the earlier stream must be closed first.
        source_ = bytes;
        block_ = MemoryBlock{source_.data(), source_.size()};
        in_ = StreamOpen(StreamTypeMemory, StreamAccessRead, &block_);
        return in_;
    }
    Bytes Write(const void* thing) {
        return MemoryStreamBytes(
            [&](Stream* out) { EXPECT_EQ(PluginRegistryWriteDataChunks(&thingRegistry, out, thing), &thingRegistry); });
    }
    Bytes a_, b_, source_;
    MemoryBlock block_{};
    Stream* in_ = nullptr;
};

// Lowest byte first: 0x11223344 becomes 44 33 22 11.
void Append32(Bytes& bytes, u32 value) {
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<u8>(value >> (8 * i)));
}
// A header is three words, 12 bytes; length counts only what follows the header.
void AppendHeader(Bytes& bytes, u32 type, u32 length) {
    Append32(bytes, type);
    Append32(bytes, length);
    Append32(bytes, 0x1400FFFF);
}

TEST_F(PluginDataChunks, WriteOneInnerChunkPerPluginWithDataAndReadThemBack) {
    void* thing = NewThing(a_);
    Word(thing, WordId) = 0x11223344;
    Word(thing, PairId, 0) = -7;
    Word(thing, PairId, 1) = 99;
    // 12 + 4 for WordId and 12 + 8 for PairId. EmptyId and MuteId add nothing.
    EXPECT_EQ(PluginRegistryGetPluginDataSize(&thingRegistry, thing), 36);

    Bytes expected;
    // The outer length covers the inner headers but not its own, so it equals the data size above.
    AppendHeader(expected, ChunkExtension, 36);
    AppendHeader(expected, WordId, 4);
    Append32(expected, 0x11223344);
    AppendHeader(expected, PairId, 8);
    Append32(expected, static_cast<u32>(-7));
    Append32(expected, 99);
    const Bytes written = Write(thing);
    EXPECT_EQ(written, expected);

    void* copy = NewThing(b_);
    Reading(written);
    ASSERT_EQ(PluginRegistryReadDataChunks(&thingRegistry, in_, copy), &thingRegistry);
    EXPECT_EQ(Word(copy, WordId), 0x11223344);
    EXPECT_EQ(Word(copy, PairId, 0), -7);
    EXPECT_EQ(Word(copy, PairId, 1), 99);
    // Only PairId has an always callback, hence one call for the whole read.
    EXPECT_EQ(alwaysCalls, 1);
    EXPECT_EQ(TakeError(), NoError);
}

TEST_F(PluginDataChunks, ChunksOfUnknownPluginsArePassedOver) {
    Bytes bytes;
    AppendHeader(bytes, ChunkExtension, 12 + 6 + 12 + 4 + 12 + 4);
    // Six bytes are no whole number of words, so passing over them must go by the exact length for
    // the next header to be found.
    AppendHeader(bytes, 0x777, 6);
    bytes.insert(bytes.end(), {1, 2, 3, 4, 5, 6});
    AppendHeader(bytes, MuteId, 4);  // registered, but without a reader
    Append32(bytes, 5);
    AppendHeader(bytes, WordId, 4);
    Append32(bytes, 42);
    // Marks the place where the read has to stop.
    AppendHeader(bytes, ChunkStruct, 0);
    void* thing = NewThing(a_);
    Reading(bytes);
    ASSERT_EQ(PluginRegistryReadDataChunks(&thingRegistry, in_, thing), &thingRegistry);
    EXPECT_EQ(Word(thing, WordId), 42);
    // The chunk held 5, but without a reader it never reaches the object.
    EXPECT_EQ(Word(thing, MuteId), 0);
    EXPECT_EQ(TakeError(), NoError);
    // The stream is right after the extension chunk.
    u32 type = 0;
    ASSERT_EQ(StreamReadChunkHeader(in_, &type, nullptr, nullptr, nullptr), 1);
    EXPECT_EQ(type, ChunkStruct);
}

TEST_F(PluginDataChunks, BadExtensionChunksFailTheRead) {
    struct Case {
        const char* name;
        Bytes bytes;
        ErrorRecord error;
    };
    // After the inner header, 4 of the 16 bytes are left, far fewer than the length it claims.
    Bytes innerTooLong;  // the inner chunk claims more than the extension holds
    AppendHeader(innerTooLong, ChunkExtension, 16);
    AppendHeader(innerTooLong, WordId, 0x7FFFFFF0);
    Append32(innerTooLong, 1);
    Bytes shortOfAHeader;  // room left for less than a header
    AppendHeader(shortOfAHeader, ChunkExtension, 4);
    Append32(shortOfAHeader, 1);
    // The lengths agree with each other, but the 4 bytes of the word are not there. That is why
    // the error is the end of the stream and not a bad read.
    Bytes truncated;  // the stream ends inside the extension
    AppendHeader(truncated, ChunkExtension, 16);
    AppendHeader(truncated, WordId, 4);
    // The search for an extension chunk passes the other chunk and runs into the end.
    Bytes missing;
    AppendHeader(missing, ChunkStruct, 0);
    const Case cases[] = {
        {"inner chunk too long", innerTooLong, CoreError(ErrRead)},
        {"short of a header", shortOfAHeader, CoreError(ErrRead)},
        {"truncated", truncated, CoreError(ErrEndOfStream)},
        {"no extension", missing, CoreError(ErrEndOfStream)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        void* thing = NewThing(a_);
        Reading(c.bytes);
        EXPECT_EQ(PluginRegistryReadDataChunks(&thingRegistry, in_, thing), nullptr);
        EXPECT_EQ(TakeError(), c.error);
        // The next round replaces the bytes this stream reads from.
        StreamClose(in_, nullptr);
        in_ = nullptr;
        PluginRegistryDeInitObject(&thingRegistry, thing);
    }
}

TEST_F(PluginDataChunks, AFailingAlwaysCallbackFailsTheRead) {
    void* thing = NewThing(a_);
    const Bytes written = Write(thing);
    // Set after writing, so the chunks themselves are good and only the callback can fail the
    // read.
    alwaysResult = 0;
    Reading(written);
    EXPECT_EQ(PluginRegistryReadDataChunks(&thingRegistry, in_, thing), nullptr);
    EXPECT_EQ(alwaysCalls, 1);
}

TEST_F(PluginDataChunks, SkippingPassesTheWholeExtension) {
    void* thing = NewThing(a_);
    Bytes bytes = Write(thing);
    AppendHeader(bytes, ChunkStruct, 0);
    Reading(bytes);
    ASSERT_EQ(PluginRegistrySkipDataChunks(&thingRegistry, in_), &thingRegistry);
    u32 type = 0;
    ASSERT_EQ(StreamReadChunkHeader(in_, &type, nullptr, nullptr, nullptr), 1);
    EXPECT_EQ(type, ChunkStruct);
    // Skipping fills no object, so no callback may run.
    EXPECT_EQ(alwaysCalls, 0);
}

}  // namespace
