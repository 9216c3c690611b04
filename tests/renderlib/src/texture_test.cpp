/*
 * Runs the texture module and its dictionaries in a started engine, with a read callback that
 * makes up textures for a short list of known names in place of loading images. The callback logs
 * what it was asked and the mipmapping switches in force, so a test can tell a texture found in a
 * dictionary from one that was read. Stream tests build chunks byte by byte, read them from memory
 * and compare what is written back. Plug-ins have to be registered in RegisterPlugins, before the
 * engine opens, and the offsets they return stay in file-level variables through which the tests
 * reach the plug-in data.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/endian.h"
#include "plcore/memorybytes.h"
#include "renderlib/src/plcore/stream.h"
#include "renderlib/src/texture.h"
#include "renderlib/src/textureread.h"
#include "startedengine.h"

namespace {

constexpr i32 TagPluginId = 0x7F01;

// A texture plug-in that streams one word when it is non-zero.
i32 tagOffset = -1;
// Valid only after RegisterPlugins has stored the offset; the initial -1 would point one byte
// before the texture.
u32& Tag(Texture* texture) { return *reinterpret_cast<u32*>(reinterpret_cast<u8*>(texture) + tagOffset); }
// A short read returns null and leaves the word in the object as it was. The bytes go through
// LE_ReadU32, so the stored form is little-endian whatever the host's order.
Stream* ReadTag(Stream* stream, i32, void* object, i32 offset, i32) {
    u8 bytes[4];
    if (StreamRead(stream, bytes, 4) != 4) return nullptr;
    *reinterpret_cast<u32*>(static_cast<u8*>(object) + offset) = LE_ReadU32(bytes);
    return stream;
}
Stream* WriteTag(Stream* stream, i32, const void* object, i32 offset, i32) {
    u8 bytes[4];
    LE_WriteU32(bytes, *reinterpret_cast<const u32*>(static_cast<const u8*>(object) + offset));
    return StreamWrite(stream, bytes, 4);
}
// A zero word reports a size of 0, so an untagged texture is written with an empty extension
// chunk; the byte-for-byte test depends on that.
i32 TagSize(const void* object, i32 offset, i32) {
    return *reinterpret_cast<const u32*>(static_cast<const u8*>(object) + offset) ? 4 : 0;
}

// What the read callback was asked, and under which switches.
struct ReadRequest {
    std::string name;
    // A null mask is logged as "(null)", which keeps it apart from an empty mask.
    std::string mask;
    i32 mipmapping;
    i32 autoMipmapping;
};
std::vector<ReadRequest> requests;
// The names the callback can supply. A test may add to them, as SetUp puts the list back.
std::vector<std::string> known;

// Logs the request before looking the name up, so failed reads are counted too. A known name
// yields a new texture that the caller must release, an unknown one null.
Texture* MadeUpRead(const char* name, const char* mask) {
    requests.push_back({name, mask ? mask : "(null)", TextureGetMipmapping(), TextureGetAutoMipmapping()});
    for (const std::string& k : known) {
        // This comparison minds the case, unlike the dictionary lookup: "KART" succeeds only when
        // "kart" is already in a dictionary.
        if (k != name) continue;
        Texture* texture = TextureCreate(nullptr);
        TextureSetName(texture, name);
        TextureSetMaskName(texture, mask);
        return texture;
    }
    return nullptr;
}

class Textures : public StartedEngine {
protected:
    // Reserves four bytes in a texture without further callbacks, then attaches the stream
    // functions under the same id. Getting the same offset from both calls shows that they refer
    // to one plug-in.
    void RegisterPlugins() override {
        tagOffset = TextureRegisterPlugin(4, TagPluginId, nullptr, nullptr, nullptr);
        ASSERT_GE(tagOffset, 0);
        ASSERT_EQ(TextureRegisterPluginStream(TagPluginId, ReadTag, WriteTag, TagSize), tagOffset);
    }
    // The base set-up comes first, as the texture module has no globals while the engine is
    // closed. The log and the names outlive a single test, so they are reset here.
    void SetUp() override {
        StartedEngine::SetUp();
        requests.clear();
        known = {"kart", "wheel"};
        TextureSetReadCallBack(MadeUpRead);
    }
    // The textures go before the engine does. One read twice is listed twice and so destroyed
    // twice, which matches its reference count.
    void TearDown() override {
        for (Texture* texture : made) TextureDestroy(texture);
        StartedEngine::TearDown();
    }
    Texture* Read(const char* name, const char* mask = nullptr) {
        Texture* texture = TextureRead(name, mask);
        if (texture) made.push_back(texture);
        return texture;
    }
    // One entry for each reference a test still owes, duplicates included. Textures from ReadBack
    // are not entered by themselves.
    std::vector<Texture*> made;
};

// The lookup ignores case, so "KART" returns the texture named "kart", raises its count to 2 and
// never reaches the callback. An unknown name and a null name both give null but leave different
// errors.
TEST_F(Textures, ReadingANameTwiceSharesTheTexture) {
    Texture* first = Read("kart");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->filterAddressing, 0x1101u);
    EXPECT_EQ(first->dict, TexDictionaryGetCurrent()) << "joins the current dictionary";
    Texture* second = Read("KART");
    EXPECT_EQ(second, first);
    EXPECT_EQ(first->refCount, 2);
    // Checked before the reads below, since asking for "missing" adds a request of its own.
    EXPECT_EQ(requests.size(), 1u);

    EXPECT_EQ(Read("missing"), nullptr);
    EXPECT_EQ(TakeError(), CoreError(ErrTextureNotFound));
    EXPECT_EQ(Read(nullptr), nullptr);
    EXPECT_EQ(TakeError(), CoreError(ErrNullArgument));
}

// A name of 40 characters is cut to 31 and still set, with an error left behind to tell of it. A
// mask name that fits leaves no error.
TEST_F(Textures, LongNamesAreCut) {
    Texture* texture = TextureCreate(nullptr);
    const std::string name(40, 'n');
    TextureSetName(texture, name.c_str());
    EXPECT_EQ(std::string(texture->name), name.substr(0, 31));
    EXPECT_EQ(TakeError(), CoreError(ErrStringTooLong));
    TextureSetMaskName(texture, "mask");
    EXPECT_STREQ(texture->mask, "mask");
    EXPECT_EQ(TakeError(), NoError);
    TextureDestroy(texture);
}

// Both dictionaries hold the same name but for its case, so the texture returned tells which one
// was searched first. The empty request log shows that neither read fell through to the callback.
TEST_F(Textures, WithoutCurrentDictionaryTheNewestIsSearchedFirst) {
    TexDictionary* older = TexDictionaryCreate();
    TexDictionary* newer = TexDictionaryCreate();
    Texture* inOlder = TexDictionaryAddTexture(older, TextureSetName(TextureCreate(nullptr), "Sign"));
    Texture* inNewer = TexDictionaryAddTexture(newer, TextureSetName(TextureCreate(nullptr), "sign"));
    TexDictionarySetCurrent(nullptr);
    EXPECT_EQ(Read("SIGN"), inNewer);
    TexDictionarySetCurrent(older);
    EXPECT_EQ(Read("sign"), inOlder);
    EXPECT_TRUE(requests.empty());

    // A texture held elsewhere outlives its dictionary.
    TexDictionaryDestroy(older);
    EXPECT_EQ(TexDictionaryGetCurrent(), nullptr);
    EXPECT_EQ(inOlder->dict, nullptr);
    // The count was 2, one for the dictionary's hold and one for Read; destroying the dictionary
    // gives up its own.
    EXPECT_EQ(inOlder->refCount, 1);
    TexDictionaryDestroy(newer);
    made.clear();
}

// The callback destroys the texture it is handed, so the walk must not depend on that texture
// afterwards. Textures were added as a, b, c and are visited from c; the null returned for b ends
// the walk and leaves a in place.
TEST_F(Textures, ForAllTexturesStopsWhenAsked) {
    TexDictionary* dict = TexDictionaryCreate();
    for (const char* name : {"a", "b", "c"}) TexDictionaryAddTexture(dict, TextureSetName(TextureCreate(nullptr), name));
    std::vector<std::string> seen;
    struct Visit {
        static Texture* Destroying(Texture* texture, void* data) {
            static_cast<std::vector<std::string>*>(data)->push_back(texture->name);
            TextureDestroy(texture);
            return texture->name[0] == 'b' ? nullptr : texture;
        }
    };
    TexDictionaryForAllTextures(dict, Visit::Destroying, &seen);
    EXPECT_EQ(seen, (std::vector<std::string>{"c", "b"})) << "newest first, stopped after b";
    EXPECT_NE(TexDictionaryFindNamedTexture(dict, "a"), nullptr);
    EXPECT_EQ(TexDictionaryFindNamedTexture(dict, "c"), nullptr);
    TexDictionaryDestroy(dict);
}

// Levels 1 to 15 append "m" and one hexadecimal digit, so level 10 turns "kart" into "kartma".
// Level 0 is the base image and 16 does not fit one digit, so both leave the names alone.
TEST_F(Textures, MipLevelNamesCarryTheLevelDigit) {
    struct Case {
        u8 level;
        const char* name;
        const char* mask;
    };
    for (const Case& c : {Case{10, "kartma", "shadema"}, Case{1, "kartm1", "shadem1"}, Case{15, "kartmf", "shademf"},
                          Case{0, "kart", "shade"}, Case{16, "kart", "shade"}}) {
        // The suffix is written into the caller's buffer, which therefore needs room past the text
        // and a fresh name for each case.
        char name[300] = "kart";
        char mask[300] = "shade";
        EXPECT_EQ(TextureDefaultMipmapName(name, mask, c.level, 0), 1);
        EXPECT_STREQ(name, c.name);
        EXPECT_STREQ(mask, c.mask);
    }
    // An empty mask stays empty; a bare "m3" would ask for a mask the texture does not have.
    char name[300] = "kart";
    char mask[300] = "";
    TextureDefaultMipmapName(name, mask, 3, 0);
    EXPECT_STREQ(mask, "");
}

// Twelve bytes: type, length and library id, each little-endian. The length counts the body alone,
// not these twelve bytes.
std::vector<u8> Header(u32 type, u32 length) {
    std::vector<u8> bytes(12);
    LE_WriteU32(&bytes[0], type);
    LE_WriteU32(&bytes[4], length);
    LE_WriteU32(&bytes[8], ChunkLibraryId(LibraryVersion, LibraryBuild));
    return bytes;
}

void Append(std::vector<u8>* to, const std::vector<u8>& bytes) { to->insert(to->end(), bytes.begin(), bytes.end()); }

std::vector<u8> Written(const Texture* texture) {
    return MemoryStreamBytes([&](Stream* stream) { EXPECT_NE(TextureStreamWrite(texture, stream), nullptr); });
}

// The texture chunk's body, read after its header.
Texture* ReadBack(std::vector<u8> bytes) {
    // The block points into the by-value parameter, which lives until after the stream is closed.
    MemoryBlock block{bytes.data(), bytes.size()};
    Stream* stream = StreamOpen(StreamTypeMemory, StreamAccessRead, &block);
    Texture* texture = nullptr;
    // Finding the chunk consumes its header, leaving the stream where TextureStreamRead starts. If
    // there is no such chunk the result stays null.
    if (StreamFindChunk(stream, ChunkTexture, nullptr, nullptr)) texture = TextureStreamRead(stream);
    StreamClose(stream, nullptr);
    return texture;
}

TEST_F(Textures, ChunkIsWrittenByteForByte) {
    Texture* texture = TextureSetName(TextureCreate(nullptr), "wheel");
    texture->filterAddressing = 0x2304;
    // 64 is the sum of the inner chunks with their headers: 16 for the word, 20 for the name, 16
    // for the mask and 12 for the extension.
    std::vector<u8> expected = Header(ChunkTexture, 64);
    Append(&expected, Header(ChunkStruct, 4));
    Append(&expected, {0x04, 0x23, 0x01, 0x00});  // no raster: levels not made automatically
    Append(&expected, Header(ChunkString, 8));
    // Five letters and a terminator make six bytes, padded with zeros to a multiple of four.
    Append(&expected, {'w', 'h', 'e', 'e', 'l', 0, 0, 0});
    Append(&expected, Header(ChunkString, 4));
    Append(&expected, {0, 0, 0, 0});
    Append(&expected, Header(ChunkExtension, 0));
    EXPECT_EQ(TextureStreamGetSize(texture), 64u);
    EXPECT_EQ(Written(texture), expected);

    Tag(texture) = 0xA1B2C3D4;
    const std::vector<u8> tagged = Written(texture);
    // The tag adds a 12-byte plug-in header and its 4-byte word, which takes the body from 64 to
    // 80.
    EXPECT_EQ(tagged.size(), expected.size() + 16);
    EXPECT_EQ(TextureStreamGetSize(texture), 80u);

    // Read back through TextureRead, then written again unchanged.
    TextureDestroy(texture);
    Texture* read = ReadBack(tagged);
    ASSERT_NE(read, nullptr);
    made.push_back(read);
    EXPECT_EQ(requests.back().name, "wheel");
    EXPECT_EQ(requests.back().mask, "");
    EXPECT_EQ(read->filterAddressing, 0x2304u);
    EXPECT_EQ(Tag(read), 0xA1B2C3D4u);
    EXPECT_EQ(Written(read), tagged);
}

// A chunk with the word, the name chunk (raw) and an empty mask.
std::vector<u8> ChunkWith(u32 word, const std::vector<u8>& nameChunk) {
    // The body is put together first because the outer header must state its length.
    std::vector<u8> body = Header(ChunkStruct, 4);
    Append(&body, {static_cast<u8>(word), static_cast<u8>(word >> 8), static_cast<u8>(word >> 16),
                   static_cast<u8>(word >> 24)});
    // Inserted as given, so a test can pass a wide string, a foreign chunk in front or an altered
    // header.
    Append(&body, nameChunk);
    Append(&body, Header(ChunkString, 4));
    Append(&body, {0, 0, 0, 0});
    Append(&body, Header(ChunkExtension, 0));
    std::vector<u8> bytes = Header(ChunkTexture, static_cast<u32>(body.size()));
    Append(&bytes, body);
    return bytes;
}

// Pads with one to four zeros, so there is a terminator even when the length is already a multiple
// of four: 4 characters take 8 bytes, 5 take 8 and 200 take 204.
std::vector<u8> NameChunk(const std::string& name) {
    std::vector<u8> bytes = Header(ChunkString, static_cast<u32>((name.size() + 4) & ~3u));
    Append(&bytes, std::vector<u8>(name.begin(), name.end()));
    bytes.resize(bytes.size() + 4 - name.size() % 4, 0);
    return bytes;
}

// In 0x0102 the highest of the low four digits is zero and is filled from the one beside it,
// giving 0x1102. Bit 16, set in 0x13306, turns automatic levels off for the read and is not kept
// in the texture.
TEST_F(Textures, StoredWordChoosesMipmappingAndFillsVAddressing) {
    TextureSetMipmapping(0);
    TextureSetAutoMipmapping(1);
    struct Case {
        u32 word;
        u32 kept;
        i32 mipmapping;
        i32 autoMipmapping;
    };
    for (const Case& c : {Case{0x0102, 0x1102, 0, 0}, Case{0x3304, 0x3304, 1, 1}, Case{0x13306, 0x3306, 1, 0}}) {
        Texture* texture = ReadBack(ChunkWith(c.word, NameChunk("kart")));
        ASSERT_NE(texture, nullptr);
        EXPECT_EQ(texture->filterAddressing, c.kept);
        EXPECT_EQ(requests.back().mipmapping, c.mipmapping);
        EXPECT_EQ(requests.back().autoMipmapping, c.autoMipmapping);
        TextureDestroy(texture);
    }
    // The switches are changed only for the callback's sake; after the reads they are back at the
    // values set above.
    EXPECT_EQ(TextureGetMipmapping(), 0);
    EXPECT_EQ(TextureGetAutoMipmapping(), 1);
}

TEST_F(Textures, NameChunksAreReadSafely) {
    // The callback has to know the shortened name, or the read of the 200-character name would
    // find nothing.
    known.push_back(std::string(127, 'x'));
    // Longer than a name can be: cut to 127 characters, the rest passed over.
    Texture* longName = ReadBack(ChunkWith(0x1101, NameChunk(std::string(200, 'x'))));
    ASSERT_NE(longName, nullptr);
    EXPECT_EQ(requests.back().name, std::string(127, 'x'));
    EXPECT_EQ(requests.back().mask, "");
    EXPECT_EQ(TakeError(), CoreError(ErrStringTooLong)) << "the texture's own name is shorter still";
    TextureDestroy(longName);

    // Wide characters, after a chunk of another kind.
    std::vector<u8> wide = Header(0x99, 4);
    Append(&wide, {1, 2, 3, 4});
    // Ten bytes are five two-byte characters, the terminator among them.
    Append(&wide, Header(ChunkWideString, 10));
    Append(&wide, {'k', 0, 'a', 0, 'r', 0, 't', 0, 0, 0});
    Texture* fromWide = ReadBack(ChunkWith(0x1101, wide));
    ASSERT_NE(fromWide, nullptr);
    EXPECT_EQ(requests.back().name, "kart");
    TextureDestroy(fromWide);

    std::vector<u8> old = NameChunk("kart");
    // Bytes 8 to 11 of a header hold the library id, so only the name chunk's version is spoilt
    // here.
    LE_WriteU32(&old[8], 0x2000);
    EXPECT_EQ(ReadBack(ChunkWith(0x1101, old)), nullptr);
    EXPECT_EQ(TakeError(), CoreError(ErrBadVersion));

    std::vector<u8> cut = ChunkWith(0x1101, NameChunk("kart"));
    // 40 bytes are the outer header, the whole word chunk and the name's header (12 + 16 + 12), so
    // the data ends just where the name's text should begin.
    cut.resize(40);
    EXPECT_EQ(ReadBack(cut), nullptr);
}

// Uses no fixture, so no engine is running; the calls must report failure with null or 0.
TEST(TexturesClosed, OperationsFailCleanly) {
    EXPECT_EQ(TextureModuleGlobals(), nullptr);
    EXPECT_EQ(TextureSetMipmapping(1), 0);
    EXPECT_EQ(TextureGetMipmapping(), 0);
    EXPECT_EQ(TextureCreate(nullptr), nullptr);
    EXPECT_EQ(TextureRead("kart", nullptr), nullptr);
    EXPECT_EQ(TexDictionaryCreate(), nullptr);
}

}  // namespace

namespace {

constexpr i32 DictPluginId = 0x7F02;
i32 dictOffset = -1;
// Counted from before the engine opens, since the default dictionary is constructed during
// start-up.
int dictConstructed = 0;
int dictDestroyed = 0;

void* ConstructDict(void* object, i32 offset, i32) {
    ++dictConstructed;
    *reinterpret_cast<u32*>(static_cast<u8*>(object) + offset) = 0xD1C7u;
    return object;
}
// Counts only if the constructor's mark is still in place, so a wrong offset or an unconstructed
// object would show as a missing count.
void* DestroyDict(void* object, i32 offset, i32) {
    if (*reinterpret_cast<u32*>(static_cast<u8*>(object) + offset) == 0xD1C7u) ++dictDestroyed;
    return object;
}

class DictionaryPlugins : public StartedEngine {
protected:
    void RegisterPlugins() override {
        dictConstructed = dictDestroyed = 0;
        dictOffset = TexDictionaryRegisterPlugin(4, DictPluginId, ConstructDict, DestroyDict, nullptr);
        // The plug-in's data has to lie behind the dictionary's own fields, not over them.
        ASSERT_GE(dictOffset, static_cast<i32>(sizeof(TexDictionary)));
    }
};

TEST_F(DictionaryPlugins, DictionariesRunTheirPluginsConstructorsAndDestructors) {
    EXPECT_EQ(dictConstructed, 1);  // the default dictionary
    TexDictionary* dict = TexDictionaryCreate();
    ASSERT_NE(dict, nullptr);
    EXPECT_EQ(dictConstructed, 2);
    EXPECT_EQ(*reinterpret_cast<u32*>(reinterpret_cast<u8*>(dict) + dictOffset), 0xD1C7u);
    EXPECT_EQ(TexDictionaryDestroy(dict), 1);
    // The default dictionary still exists, so just the one destroyed above is counted.
    EXPECT_EQ(dictDestroyed, 1);
    // The engine is open: no more plug-ins.
    TakeError();
    // A new id is used, so the refusal cannot come from a duplicate registration.
    EXPECT_EQ(TexDictionaryRegisterPlugin(4, DictPluginId + 1, nullptr, nullptr, nullptr), -1);
    EXPECT_EQ(TakeError(), (ErrorRecord{0, ErrPluginRefused}));
}

}  // namespace
