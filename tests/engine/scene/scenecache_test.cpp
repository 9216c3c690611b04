// The compiled scene cache: written after a parse, read instead of the text
// while it is fresh, laid out field by field, and refused whole (then
// rebuilt from the text) when it is short or damaged.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <vector>

#include "base/endian.h"
#include "engine/core/blockpool.h"
#include "engine/scene/scene.h"
#include "scene_checks.h"
#include "scene_fixture.h"

namespace {

using Bytes = std::vector<u8>;

// Values are compared exactly, without a tolerance, because the cache is expected to give back the
// very numbers the parse produced. The caller must first have checked that both sides hold count
// keys.
void ExpectSameKeys(const MotionKey* a, const MotionKey* b, u32 count) {
    for (u32 k = 0; k < count; ++k) {
        for (u32 c = 0; c < MOTION_CHANNELS; ++c) EXPECT_EQ(a[k].value[c], b[k].value[c]) << "key " << k;
        EXPECT_EQ(a[k].time, b[k].time);
        EXPECT_EQ(a[k].mask, b[k].mask);
    }
}

void ExpectSameFloats(const f32* a, const f32* b, u32 count) {
    for (u32 i = 0; i < count; ++i) EXPECT_EQ(a[i], b[i]) << i;
}

void ExpectSameVector(const Vector3d& a, const Vector3d& b) {
    EXPECT_EQ(a.x, b.x);
    EXPECT_EQ(a.y, b.y);
    EXPECT_EQ(a.z, b.z);
}

// Every stored field of two loaded scenes, and the nodes built from them.
void ExpectSameScene(const LwsScene* a, const LwsScene* b) {
    // A failed ASSERT leaves just this helper; the calling test runs on, so callers still reach
    // their own clean-up.
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(a->fps, b->fps);
    EXPECT_EQ(a->length, b->length);
    EXPECT_EQ(a->startTime, b->startTime);
    EXPECT_EQ(a->ambientColour, b->ambientColour);
    EXPECT_EQ(a->ambientIntensity, b->ambientIntensity);
    EXPECT_EQ(a->firstCamera, b->firstCamera);
    EXPECT_EQ(a->cameraCount, b->cameraCount);
    EXPECT_EQ(a->firstLight, b->firstLight);
    EXPECT_EQ(a->lightCount, b->lightCount);
    EXPECT_EQ(a->zoomFactor, b->zoomFactor);
    EXPECT_EQ(a->flags, b->flags);
    EXPECT_EQ(a->spare[0], b->spare[0]);
    EXPECT_EQ(a->spare[1], b->spare[1]);
    // The sizes have to match before memcmp, which would otherwise read past the shorter block.
    // The counts of items, bones and keys below are asserted before their loops for the same
    // reason.
    ASSERT_EQ(a->weightMapNames.used, b->weightMapNames.used);
    EXPECT_EQ(std::memcmp(a->weightMapNames.text, b->weightMapNames.text, a->weightMapNames.used), 0);
    ASSERT_EQ(a->itemCount, b->itemCount);
    ASSERT_EQ(a->boneCount, b->boneCount);
    for (u32 i = 0; i < a->itemCount; ++i) {
        SCOPED_TRACE(testing::Message() << "item " << i);
        const SceneItem& x = a->items[i];
        const SceneItem& y = b->items[i];
        EXPECT_EQ(x.frameIndex, y.frameIndex);
        EXPECT_EQ(x.kind, y.kind);
        ExpectSameVector(x.pivot, y.pivot);
        ExpectSameVector(x.pivotRotation, y.pivotRotation);
        ASSERT_EQ(x.keyCount, y.keyCount);
        ExpectSameKeys(x.keys, y.keys, x.keyCount);
        ASSERT_EQ(x.dissolveCount, y.dissolveCount);
        ExpectSameFloats(x.dissolveValues, y.dissolveValues, x.dissolveCount);
        ExpectSameFloats(x.dissolveTimes, y.dissolveTimes, x.dissolveCount);
        ASSERT_EQ(x.intensityCount, y.intensityCount);
        ExpectSameFloats(x.intensityValues, y.intensityValues, x.intensityCount);
        ExpectSameFloats(x.intensityTimes, y.intensityTimes, x.intensityCount);
        EXPECT_EQ(x.firstBone, y.firstBone);
        EXPECT_EQ(x.boneFalloff, y.boneFalloff);
        // Two loads have light records at different addresses, so the test compares whether there
        // is one, then what it holds.
        ASSERT_EQ(x.light != nullptr, y.light != nullptr);
        if (x.light) {
            EXPECT_EQ(x.light->name, y.light->name);
            EXPECT_EQ(x.light->colour, y.light->colour);
            EXPECT_EQ(x.light->type, y.light->type);
            EXPECT_EQ(x.light->intensity, y.light->intensity);
            EXPECT_EQ(x.light->range, y.light->range);
            EXPECT_EQ(x.light->coneAngle, y.light->coneAngle);
            EXPECT_EQ(x.light->edgeAngle, y.light->edgeAngle);
            EXPECT_EQ(x.light->falloff, y.light->falloff);
        }
    }
    for (u32 i = 0; i < a->boneCount; ++i) {
        SCOPED_TRACE(testing::Message() << "bone " << i);
        const SceneBone& x = a->bones[i];
        const SceneBone& y = b->bones[i];
        ExpectSameVector(x.pivot, y.pivot);
        ExpectSameVector(x.pivotRotation, y.pivotRotation);
        ExpectSameVector(x.restPosition, y.restPosition);
        ExpectSameVector(x.restDirection, y.restDirection);
        EXPECT_EQ(x.restLength, y.restLength);
        EXPECT_EQ(x.strength, y.strength);
        EXPECT_EQ(x.flags, y.flags);
        EXPECT_EQ(x.frameIndex, y.frameIndex);
        EXPECT_EQ(x.boneNumber, y.boneNumber);
        EXPECT_EQ(x.weightMapName, y.weightMapName);
        EXPECT_EQ(x.firstChild, y.firstChild);
        EXPECT_EQ(x.next, y.next);
        ASSERT_EQ(x.keyCount, y.keyCount);
        ExpectSameKeys(x.keys, y.keys, x.keyCount);
    }
    // The nodes: names, local matrices and parents (by frame index).
    const u32 total = a->itemCount + a->boneCount;
    // The two scenes have separate nodes, so parents cannot be compared by address. Turning a node
    // into its place in its own scene's frames makes them comparable; a parent outside that array,
    // such as the test's root, gives -1 on both sides.
    auto indexOf = [total](const LwsScene* s, const FrameNode* node) {
        for (u32 i = 0; i < total; ++i)
            if (s->frames[i] == node) return static_cast<i32>(i);
        return -1;
    };
    for (u32 i = 0; i < total; ++i) {
        SCOPED_TRACE(testing::Message() << "node " << i);
        ASSERT_EQ(a->frames[i] != nullptr, b->frames[i] != nullptr);
        if (!a->frames[i]) continue;
        EXPECT_EQ(NodeName(a->frames[i]), NodeName(b->frames[i]));
        // This compares bits, so even 0 and -0 in a matrix count as different.
        EXPECT_EQ(std::memcmp(&a->frames[i]->local, &b->frames[i]->local, sizeof(Matrix4)), 0);
        EXPECT_EQ(indexOf(a, FrameNode_GetParent(a->frames[i])), indexOf(b, FrameNode_GetParent(b->frames[i])));
    }
}

// Offsets of the parts of a cache file, found by walking its layout.
struct Layout {
    // The first camera follows five 4-byte words (fps, length, start time, ambient colour and
    // intensity), hence offset 20.
    u32 itemCountAt = 0, itemNamesAt = 0, firstCameraAt = 20;
    std::vector<u32> items, bones;
    u32 links = 0, root = 0, parents = 0, end = 0;
};

// Size a text of this length takes in the file: a multiple of 4 that is larger than length + 1. A
// length of 2 takes 4 bytes, 3 takes 8, and the 256 of a name block takes 260.
u32 Padded(u32 length) { return 4 * ((length + 1) / 4 + 1); }

// Steps through the file by the counts stored in it and notes where the parts begin. It takes
// those counts as they stand, so it must be given an intact file; DamagedCache checks that the end
// it finds is the file's size. The first 36 bytes are the nine header words.
Layout Walk(const Bytes& f) {
    Layout l;
    u32 at = 36;
    const u32 weightMapUsed = LE_ReadU32(&f[at]);
    at += 4;
    // A used size of 0 means that no block follows. Otherwise a length word and the padded text
    // come next, and the item names below have the same form.
    if (weightMapUsed) at += 4 + Padded(LE_ReadU32(&f[at]));
    l.itemNamesAt = at;
    const u32 namesUsed = LE_ReadU32(&f[at]);
    at += 4;
    if (namesUsed) at += 4 + Padded(LE_ReadU32(&f[at]));
    // Skips the zoom factor, the two 16-bit spare words and the flags: 4 + 4 + 4 bytes.
    at += 12;
    l.itemCountAt = at;
    const u32 itemCount = LE_ReadU16(&f[at]), boneCount = LE_ReadU16(&f[at + 2]);
    at += 4;
    for (u32 i = 0; i < itemCount; ++i) {
        l.items.push_back(at);
        // The frame index (2 bytes) and two vectors (24) put the key count at 26. A dissolve key
        // takes 8 bytes, its value and its time.
        const u32 keys = LE_ReadU16(&f[at + 26]), dissolve = LE_ReadU16(&f[at + 28]);
        at += 30 + 8 * dissolve;
        const u32 intensity = LE_ReadU16(&f[at]);
        // After the intensity keys come 10 bytes for first bone, bone falloff and kind. A motion
        // key takes 44 bytes: nine channels, a time and a mask, 4 bytes each.
        at += 2 + 8 * intensity + 10 + 44 * keys;
        // The light flag is read before the position moves on; when it is set, the light's eight
        // 4-byte fields follow.
        at += 4 + (LE_ReadU32(&f[at]) ? 32 : 0);
    }
    l.links = at;
    at += 28 * itemCount;
    l.root = at;
    at += 4;
    for (u32 b = 0; b < boneCount; ++b) {
        l.bones.push_back(at);
        // A bone has 144 fixed bytes with its key count at 56, then the length and padded text of
        // its name, then its keys.
        const u32 keys = LE_ReadU16(&f[at + 56]);
        at += 144;
        at += 4 + Padded(LE_ReadU32(&f[at])) + 44 * keys;
    }
    l.parents = at;
    l.end = at + 4 * boneCount;
    return l;
}

class SceneCache : public SceneTest {
protected:
    // Loads a fresh copy of the scene, bypassing the loaded-scene cache.
    LwsScene* Load(const char* name) { return Scene_Load(name, root, SCENE_LOAD_NO_CACHE); }

    static Bytes ReadBytes(const std::string& path) {
        const std::string text = HostContents(path);
        return Bytes(text.begin(), text.end());
    }
    static void WriteBytes(const std::string& path, const Bytes& bytes) {
        MakeFile(path, std::string(bytes.begin(), bytes.end()));
    }
};

TEST_F(SceneCache, TheSecondLoadComesFromTheCacheFileAndEqualsTheParse) {
    for (const char* fixture : {"Anim1", "Anim3"}) {
        SCOPED_TRACE(fixture);
        const std::string name = std::string("Scenes\\") + fixture + ".lws";
        CopyScene(std::string("tests/fixtures/scene/") + fixture + ".lws", name, -20);
        // There is no cache file yet, so this load parses the text and writes one.
        LwsScene* parsed = Load(name.c_str());
        ASSERT_TRUE(std::filesystem::exists(CacheFile(name)));
        // The text now says nothing, but it is older than the cache file.
        WriteScene(name, "LWSC\n3\n\n", -10);
        LwsScene* cached = Load(name.c_str());
        ExpectSameScene(parsed, cached);
        Scene_Free(parsed);
        Scene_Free(cached);
    }
}

TEST_F(SceneCache, AStaleCacheIsRebuiltAndTheRebuildIsByteForByteTheSame) {
    const char* name = "Scenes\\Anim1.lws";
    CopyScene("tests/fixtures/scene/Anim1.lws", name, -30);
    Scene_Free(Load(name));
    const Bytes first = ReadBytes(CacheFile(name));
    ASSERT_FALSE(first.empty());

    // The same text, newer than its cache: parsed and written again alike.
    SetFileAge(HostPath(name), 10);
    Scene_Free(Load(name));
    EXPECT_EQ(ReadBytes(CacheFile(name)), first);

    // Changed text, newer than its cache: the new values are used and stored.
    std::string text = HostContents(HostPath(name));
    // The second key's x value goes from 10 to 20. The replacement is as long as what it replaces,
    // so the rest of the text stays in place.
    const size_t key = text.find("  10 0 0 90 0 0 2 2 2");
    ASSERT_NE(key, std::string::npos);
    text.replace(key, 4, "  20");
    MakeFile(HostPath(name), text);
    // A time 10 seconds ahead makes the text newer than the cache file written a moment ago,
    // without having to wait for the clock.
    SetFileAge(HostPath(name), 10);
    LwsScene* scene = Load(name);
    ASSERT_NE(scene, nullptr);
    EXPECT_FLOAT_EQ(scene->items[0].keys[1].value[0], 20.0f);
    Scene_Free(scene);
    EXPECT_NE(ReadBytes(CacheFile(name)), first);

    // Older text again: the rebuilt cache is what loads.
    WriteScene(name, "LWSC\n1\n\n", -10);
    scene = Load(name);
    ASSERT_NE(scene, nullptr);
    EXPECT_FLOAT_EQ(scene->items[0].keys[1].value[0], 20.0f);
    Scene_Free(scene);
}

// A small scene's file, field by field: the header with only the item names
// (no weight-map names), one item with its key, its link and the root; no
// bone section and no bone parents.
TEST_F(SceneCache, FieldsAreStoredLittleEndianInTheirOrder) {
    WriteScene("Dot.lws",
               "LWSC\n3\n\nPreviewFirstFrame 0\nPreviewLastFrame 30\nFramesPerSecond 30\n\n"
               "AddNullObject Dot\nObjectMotion\nNumChannels 9\nChannel 0\n{ Envelope\n  1\n"
               "  Key 2 0 0 0 0 0 0 0 0\n  Behaviors 1 1\n}\nChannel 8\n{ Envelope\n  0\n  Behaviors 1 1\n}\n"
               "PathAlignLookAhead 0.033\n\n");
    // The scene is loaded without its extension, yet its cache file is found below under the full
    // name Dot.lws.
    Scene_Free(Load("Dot"));
    Bytes expected;
    // Puts the lowest byte first by shifting, so the expected bytes do not depend on the byte
    // order of the machine running the test.
    auto u32s = [&expected](std::initializer_list<u32> words) {
        for (u32 w : words)
            for (int i = 0; i < 4; ++i) expected.push_back(static_cast<u8>(w >> (8 * i)));
    };
    auto u16s = [&expected](std::initializer_list<u16> words) {
        for (u16 w : words) expected.insert(expected.end(), {static_cast<u8>(w), static_cast<u8>(w >> 8)});
    };
    const u32 one = 0x3F800000, two = 0x40000000, thirty = 0x41F00000, none = 0xFFFFFFFF;
    // Frames 0 to 30 at 30 frames per second make a length of 1 second. A first camera or light of
    // 0xFFFFFFFF goes with a count of 0.
    u32s({thirty, one, 0, 0, 0, none, 0, none, 0});  // fps, length, start, ambient, intensity, cameras, lights
    u32s({0});                                        // no weight-map names
    u32s({4, 256});                                   // item names: used, then the whole block
    expected.insert(expected.end(), {'D', 'o', 't'});
    // Dot and its closing zero use 4 bytes, but the whole block of 256 is stored, padded to 260.
    // The three letters are already in, so 257 zero bytes follow.
    expected.resize(expected.size() + 260 - 3);
    u32s({0});             // zoom
    u16s({0, 0});          // the two spare words
    u32s({0});             // flags
    u16s({1, 0});          // items, bones
    u16s({0});             // frame index
    u32s({0, 0, 0, 0, 0, 0});  // pivot, pivot rotation
    u16s({1, 0, 0});       // keys, dissolve keys, intensity keys
    u32s({none, 0});       // first bone, bone falloff
    u16s({1});             // kind: null
    // Only channel 0 has a key in the text. The last three channels are 1 without one, the others
    // 0.
    u32s({two, 0, 0, 0, 0, 0, one, one, one, 0, 1});  // the key: channels, time, mask
    u32s({0});                                        // no light
    u32s({0, 0, none, none, none, none, 0});          // the link
    u32s({0});                                        // the root link
    EXPECT_EQ(ReadBytes(CacheFile("Dot.lws")), expected);
}

// Keeps a parsed scene, the bytes of its intact cache file and their layout. A test spoils a copy
// of the bytes and hands it to ExpectRebuilt, which demands the same scene and the same file
// again, so one damaged file leaves nothing behind for the next.
class DamagedCache : public SceneCache {
protected:
    void SetUp() override {
        SceneCache::SetUp();
        CopyScene("tests/fixtures/scene/Anim3.lws", kName, -30);
        reference = Load(kName);
        ASSERT_NE(reference, nullptr);
        good = ReadBytes(CacheFile(kName));
        layout = Walk(good);
        // If the stored format changes and Walk does not, this fails here rather than letting the
        // damage land on the wrong fields.
        ASSERT_EQ(layout.end, good.size());
        ASSERT_EQ(layout.items.size(), 6u);
        ASSERT_EQ(layout.bones.size(), 2u);
    }
    void TearDown() override {
        // The reference has to be freed before the base class shuts the scene module down.
        Scene_Free(reference);
        SceneCache::TearDown();
    }
    // Puts the damaged file in place, newer than the text, and loads.
    void ExpectRebuilt(const Bytes& damaged) {
        WriteBytes(CacheFile(kName), damaged);
        SetFileAge(CacheFile(kName), -5);
        LwsScene* scene = Load(kName);
        ExpectSameScene(reference, scene);
        Scene_Free(scene);
        // This shows that the file was refused: had the damaged bytes been accepted, they would
        // still be there.
        EXPECT_EQ(ReadBytes(CacheFile(kName)), good);
    }

    static constexpr const char* kName = "Scenes\\Anim3.lws";
    LwsScene* reference = nullptr;
    Bytes good;
    Layout layout;
};

TEST_F(DamagedCache, DamagedFieldsAreRefusedAndTheTextParsedAgain) {
    struct Case {
        const char* what;
        std::function<void(Bytes&, const Layout&)> damage;
    };
    auto put32 = [](Bytes& f, u32 at, u32 v) { LE_WriteU32(&f[at], v); };
    auto put16 = [](Bytes& f, u32 at, u16 v) { LE_WriteU16(&f[at], v); };
    // Offsets inside a record follow Walk. For the first bone of item 2, 30 fixed bytes, 24 for
    // three dissolve keys and 2 for the intensity count come before the field. The light flag case
    // relies on the last item having no light, which makes its flag the last word before the
    // links. In a bone, the first child is at 134 and the next bone at 138.
    const Case cases[] = {
        {"empty", [](Bytes& f, const Layout&) { f.clear(); }},
        {"item count past the file", [&](Bytes& f, const Layout& l) { put16(f, l.itemCountAt, 0xFFFF); }},
        {"bone count past the file", [&](Bytes& f, const Layout& l) { put16(f, l.itemCountAt + 2, 0xFFFF); }},
        {"key count past the file", [&](Bytes& f, const Layout& l) { put16(f, l.items[0] + 26, 0xFFFF); }},
        {"dissolve count past the file", [&](Bytes& f, const Layout& l) { put16(f, l.items[2] + 28, 0x8000); }},
        {"name block past the file", [&](Bytes& f, const Layout& l) { put32(f, l.itemNamesAt + 4, 0x7FFFFFF0); }},
        {"name block length not its own", [&](Bytes& f, const Layout& l) { put32(f, l.itemNamesAt + 4, 8); }},
        {"names without an end", [&](Bytes& f, const Layout& l) { put32(f, l.itemNamesAt, 2); }},
        {"first camera past the items", [&](Bytes& f, const Layout& l) { put32(f, l.firstCameraAt, 40); }},
        {"camera run past the items", [&](Bytes& f, const Layout& l) { put32(f, l.firstCameraAt + 4, 3); }},
        {"first bone past the bones", [&](Bytes& f, const Layout& l) { put32(f, l.items[2] + 30 + 24 + 2, 7); }},
        {"light flag neither 0 nor 1", [&](Bytes& f, const Layout& l) { put32(f, l.links - 4, 2); }},
        {"link name past the names", [&](Bytes& f, const Layout& l) { put32(f, l.links, 5000); }},
        {"link is its own child", [&](Bytes& f, const Layout& l) { put32(f, l.links + 16, 0); }},
        {"two links share an item", [&](Bytes& f, const Layout& l) { put32(f, l.links + 28 + 24, 0); }},
        {"no root", [&](Bytes& f, const Layout& l) { put32(f, l.root, 0xFFFFFFFF); }},
        {"root past the links", [&](Bytes& f, const Layout& l) { put32(f, l.root, 99); }},
        {"bone chain loops", [&](Bytes& f, const Layout& l) { put32(f, l.bones[1] + 138, 0); }},
        {"bone chain past the bones", [&](Bytes& f, const Layout& l) { put32(f, l.bones[0] + 138, 9); }},
        {"bone child past the bones", [&](Bytes& f, const Layout& l) { put32(f, l.bones[0] + 134, 9); }},
        {"bone name past the file", [&](Bytes& f, const Layout& l) { put32(f, l.bones[0] + 144, 0x10000000); }},
        {"bone parent past the bones", [&](Bytes& f, const Layout& l) { put32(f, l.parents + 4, 9); }},
        {"bone parents loop", [&](Bytes& f, const Layout& l) { put32(f, l.parents, 2); }},
        {"bytes after the end", [](Bytes& f, const Layout&) { f.insert(f.end(), {0, 0, 0, 0}); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Starting from the intact bytes keeps each case to its own single kind of damage.
        Bytes damaged = good;
        c.damage(damaged, layout);
        ExpectRebuilt(damaged);
    }
}

TEST_F(DamagedCache, EveryShortenedFileIsRefused) {
    // Tries lengths 7 bytes apart to save time, then one by one near the end, so a file short by a
    // single byte is among them. For 100 bytes the lengths are 0, 7 and so on to 91, 98 and 99.
    for (size_t length = 0; length < good.size(); length += (length + 8 < good.size() ? 7 : 1)) {
        SCOPED_TRACE(length);
        ExpectRebuilt(Bytes(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(length)));
        // One failure would likely repeat at many lengths, so the first ends the loop.
        if (HasFailure()) break;
    }
}

TEST_F(DamagedCache, WithoutTheTextADamagedCacheFailsTheLoadAndIsRemoved) {
    std::filesystem::remove(HostPath(kName));
    EXPECT_NE(Load(kName), nullptr) << "a whole cache stands in for the text";
    // This frees the reference along with the scene just loaded, so the pointer is cleared to keep
    // TearDown from freeing it again.
    Scene_FreeAll();
    reference = nullptr;
    WriteBytes(CacheFile(kName), Bytes(good.begin(), good.begin() + 100));
    EXPECT_EQ(Load(kName), nullptr);
    EXPECT_FALSE(std::filesystem::exists(CacheFile(kName)));
    // Now neither text nor cache file is left, and the load has to fail just the same.
    EXPECT_EQ(Load(kName), nullptr);
    // With the earlier scenes freed, a block still counted here would be one that a failed load
    // had left behind.
    EXPECT_EQ(BlockPool_Count(Scene_GetPool()), 0u);
}

}  // namespace
