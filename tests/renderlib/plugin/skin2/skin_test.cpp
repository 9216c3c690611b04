/*
 * Checks skin data from its creation to its place on geometries and atomics. Skins are built from
 * known weights, bones and matrices, then inspected directly or written through the geometry
 * registry and read into a fresh geometry. Other tests alter the written bytes or assemble older
 * and native layouts by hand, to see what the reader accepts, works out or refuses. Geometries are
 * collected in the fixture and destroyed before the engine stops, so tests hand their skins to a
 * geometry and do not destroy them.
 */
#include "renderlib/plugin/skin2/skin.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "base/endian.h"
#include "renderlib/plugin/hanim/hanim.h"
#include "renderlib/src/pipe/p2/pipeline.h"
#include "renderlib/src/plcore/chunk.h"
#include "renderlib/src/plcore/error.h"
#include "renderlib/src/plcore/memorybytes.h"
#include "renderlib/src/plcore/pluginstream.h"
#include "renderlib/src/plcore/stream.h"
#include "renderlib/world/atomic.h"
#include "renderlib/world/geometry.h"
#include "renderlib/world/world.h"
#include "support/d3d8_engine.h"

namespace {

// Packs four bone indices into a word, the first in the lowest byte, in the same order as a
// vertex's four weights. Bones(2, 1, 0) is 0x00000102, and bones left out are 0.
u32 Bones(u8 a, u8 b = 0, u8 c = 0, u8 d = 0) { return u32{a} | u32{b} << 8 | u32{c} << 16 | u32{d} << 24; }

class Skins : public D3D8Engine {
protected:
    void AttachPlugins() override {
        ASSERT_EQ(WorldLibraryAttach(), 1);
        ASSERT_EQ(SkinPluginAttach(), 1);
        ASSERT_EQ(HAnimPluginAttach(), 1);
    }
    void BeforeStop() override {
        for (Geometry* geometry : geometries) GeometryDestroy(geometry);
    }

    Geometry* NewGeometry(i32 vertices, u32 flags = GeometryPositions) {
        geometries.push_back(GeometryCreate(vertices, 0, flags));
        return geometries.back();
    }

    // A three-vertex skin of three bones with split data, on a geometry.
    Geometry* Skinned() {
        // Four weights a vertex. Vertex 0 has its smaller weight first, so the sort must swap it
        // together with bones 0 and 2; vertex 1 has a single full weight and vertex 2 is already
        // in order.
        const f32 weights[12] = {0.2f, 0.8f, 0, 0, 1.0f, 0, 0, 0, 0.5f, 0.3f, 0.2f, 0};
        const u32 indices[3] = {Bones(0, 2), Bones(1), Bones(2, 1, 0)};
        Matrix matrices[3];
        for (int i = 0; i < 3; ++i) {
            MatrixSetIdentity(&matrices[i]);
            // Each bone has a different x, so matrices that change places show up.
            matrices[i].pos = Vector3{static_cast<f32>(i), 2.0f, -1.0f};
        }
        Skin* skin = SkinCreate(3, 3, weights, indices, matrices);
        skin->split.value = 7;
        skin->split.firstCount = 1;
        skin->split.secondCount = 2;
        // Three bytes, then two for each of the 1 + 2 entries counted by firstCount and
        // secondCount: nine in all. They are filled with 0x10 to 0x18, so a value read back tells
        // its offset.
        skin->split.block = static_cast<u8*>(engineInstance->memoryFuncs.alloc(3 + 2 * 3));
        for (u8 i = 0; i < 9; ++i) skin->split.block[i] = static_cast<u8>(0x10 + i);
        Geometry* geometry = NewGeometry(3);
        SkinGeometrySetSkin(geometry, skin);
        return geometry;
    }

    static std::vector<u8> Written(const Geometry* geometry) {
        // Only the extension with the plugin data is written, not the geometry itself. Its two
        // chunk headers take 24 bytes, which is why the tests find the skin's data at offset 24.
        return MemoryStreamBytes([&](Stream* stream) {
            EXPECT_NE(PluginRegistryWriteDataChunks(GeometryRegistry(), stream, geometry), nullptr);
        });
    }
    // The bytes are taken by value because the memory block wants a writable pointer; the copy
    // lives until the stream is closed.
    static bool Read(std::vector<u8> bytes, Geometry* geometry) {
        MemoryBlock block{bytes.data(), bytes.size()};
        Stream* stream = StreamOpen(StreamTypeMemory, StreamAccessRead, &block);
        const bool read = PluginRegistryReadDataChunks(GeometryRegistry(), stream, geometry) != nullptr;
        StreamClose(stream, nullptr);
        return read;
    }
    // An extension chunk with the skin's chunk holding these bytes.
    static std::vector<u8> Extension(const std::vector<u8>& body, u32 libraryId = 0) {
        // Zero stands for the current library's ID.
        if (!libraryId) libraryId = ChunkLibraryId(LibraryVersion, LibraryBuild);
        std::vector<u8> bytes(24);
        // Two headers of three words: type, length and library ID. The outer length includes the
        // inner header, so a body of 20 bytes gives lengths of 32 and 20.
        const u32 words[6] = {ChunkExtension, static_cast<u32>(body.size() + 12), libraryId, SkinPluginId,
                              static_cast<u32>(body.size()), libraryId};
        for (int i = 0; i < 6; ++i) LE_WriteU32(&bytes[4 * i], words[i]);
        bytes.insert(bytes.end(), body.begin(), body.end());
        return bytes;
    }
    static void Word(std::vector<u8>* bytes, u32 value) {
        u8 word[4];
        LE_WriteU32(word, value);
        bytes->insert(bytes->end(), word, word + 4);
    }

    std::vector<Geometry*> geometries;
};

TEST_F(Skins, WeightsAreSortedLargestFirstWithTheirBones) {
    Geometry* geometry = Skinned();
    const Skin* skin = SkinGeometryGetSkin(geometry);
    ASSERT_NE(skin, nullptr);
    EXPECT_EQ(skin->weights[0], 0.8f);
    EXPECT_EQ(skin->weights[1], 0.2f);
    EXPECT_EQ(skin->boneIndices[0], Bones(2, 0));
    EXPECT_EQ(skin->boneIndices[1], Bones(1)) << "a first weight of 1 is left alone";
    // The count is the largest of any vertex: vertices 0, 1 and 2 use two, one and three weights.
    EXPECT_EQ(skin->maxWeights, 3);
    EXPECT_EQ(skin->numUsedBones, 3);
    EXPECT_EQ(std::vector<u8>(skin->usedBones, skin->usedBones + 3), (std::vector<u8>{0, 1, 2}));
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(skin->inverseMatrices) % 16, 0u);
    EXPECT_EQ(skin->inverseMatrices[2].pos.x, 2.0f);
}

TEST_F(Skins, ANaNWeightEndsTheSort) {
    // A NaN compares false with anything; the sort must still end, with the
    // numbers around it in order and every bone kept with its weight.
    const f32 nan = std::numeric_limits<f32>::quiet_NaN();
    // In vertex 0 nothing passes the NaN, so 0.1 stays first and only 0.2 and 0.7 change places,
    // taking bones 3 and 4 with them. In vertex 1 the NaN stays in front while 0.3 and 0.6 are
    // exchanged.
    const f32 weights[8] = {0.1f, nan, 0.2f, 0.7f, nan, 0.3f, 0.6f, 0};
    const u32 indices[2] = {Bones(1, 2, 3, 4), Bones(5, 6, 7, 0)};
    Skin* skin = SkinCreate(2, 8, weights, indices, nullptr);
    ASSERT_NE(skin, nullptr);
    SkinGeometrySetSkin(NewGeometry(2), skin);
    EXPECT_EQ(skin->weights[0], 0.1f);
    EXPECT_TRUE(std::isnan(skin->weights[1]));
    EXPECT_EQ(skin->weights[2], 0.7f);
    EXPECT_EQ(skin->weights[3], 0.2f);
    EXPECT_EQ(skin->boneIndices[0], Bones(1, 2, 4, 3));
    EXPECT_TRUE(std::isnan(skin->weights[4]));
    EXPECT_EQ(skin->weights[5], 0.6f);
    EXPECT_EQ(skin->weights[6], 0.3f);
    EXPECT_EQ(skin->boneIndices[1], Bones(5, 7, 6, 0));
}

TEST_F(Skins, SkinsOfMoreBonesThanAByteHoldsAreNotWritten) {
    // 255 bones travel; 256 would be written as none, so the write fails
    // with an error instead of reporting success.
    for (const i32 bones : {255, 256}) {
        const f32 weights[4] = {1.0f, 0, 0, 0};
        // The last bone's index is 254 or 255. Both fit a byte, so the skin itself can be created
        // and only the write differs.
        const u32 indices[1] = {Bones(static_cast<u8>(bones - 1))};
        Geometry* geometry = NewGeometry(1);
        SkinGeometrySetSkin(geometry, SkinCreate(1, bones, weights, indices, nullptr));
        Stream* stream = StreamOpen(StreamTypeMemory, StreamAccessWrite, nullptr);
        const bool written = PluginRegistryWriteDataChunks(GeometryRegistry(), stream, geometry) != nullptr;
        MemoryBlock block{};
        // Closing hands the written memory over in the block, which the test frees below whether
        // the write succeeded or not.
        StreamClose(stream, &block);
        ErrorRecord error{};
        ErrorGet(&error);
        if (bones == 255) {
            EXPECT_TRUE(written);
            std::vector<u8> bytes(block.start, block.start + block.length);
            Geometry* read = NewGeometry(1);
            ASSERT_TRUE(Read(bytes, read));
            EXPECT_EQ(SkinGeometryGetSkin(read)->numBones, 255);
        } else {
            EXPECT_FALSE(written);
            EXPECT_EQ(error.errorCode, ErrWrite);
        }
        engineInstance->memoryFuncs.free(block.start);
    }
}

TEST_F(Skins, CountingStopsAtTheFirstZeroWeight) {
    // In the first case the zero hides the second 0.5, so bone 6 is neither counted nor listed. In
    // the second, two vertices share bone 3 and it is listed once. In the third, the vertex with
    // four weights sets the maximum, and the bones come out in ascending order although bone 1 is
    // met first.
    const struct {
        std::vector<f32> weights;
        std::vector<u32> indices;
        i32 maxWeights;
        std::vector<u8> used;
    } cases[] = {
        {{0.5f, 0, 0.5f, 0}, {Bones(4, 5, 6)}, 1, {4}},
        {{1, 0, 0, 0, 1, 0, 0, 0}, {Bones(3), Bones(3)}, 1, {3}},
        {{0.6f, 0.4f, 0, 0, 0.5f, 0.25f, 0.125f, 0.125f}, {Bones(1, 0), Bones(1, 2, 3, 0)}, 4, {0, 1, 2, 3}},
    };
    for (const auto& c : cases) {
        const i32 vertices = static_cast<i32>(c.indices.size());
        Skin* skin = SkinCreate(vertices, 8, c.weights.data(), c.indices.data(), nullptr);
        ASSERT_NE(skin, nullptr);
        SkinGeometrySetSkin(NewGeometry(vertices), skin);
        EXPECT_EQ(skin->maxWeights, c.maxWeights);
        EXPECT_EQ(std::vector<u8>(skin->usedBones, skin->usedBones + skin->numUsedBones), c.used);
    }
    // A byte reaches index 255, so 256 bones is the most a skin can have.
    EXPECT_EQ(SkinCreate(1, 257, nullptr, nullptr, nullptr), nullptr) << "bone indices are bytes";
}

TEST_F(Skins, SkinDataTravelsByteForByte) {
    Geometry* geometry = Skinned();
    const std::vector<u8> bytes = Written(geometry);
    // Head word, used bones, indices, weights, matrices, split data.
    EXPECT_EQ(bytes.size(), 24u + 4 + 3 + 3 * 4 + 3 * 16 + 3 * 64 + 12 + 9);
    // The head word's lowest byte is the bone count, the next the number of used bones and the
    // third the weights a vertex; all are 3 here.
    EXPECT_EQ(LE_ReadU32(&bytes[24]), 3u | 3u << 8 | 3u << 16);

    Geometry* read = NewGeometry(3);
    ASSERT_TRUE(Read(bytes, read));
    const Skin* skin = SkinGeometryGetSkin(read);
    ASSERT_NE(skin, nullptr);
    EXPECT_EQ(skin->split.value, 7);
    // The second entries begin at block offset 3 + 2 * 1 = 5, so two bytes further is offset 7.
    // The bytes there are 0x17 and 0x18, or 0x1817 read little-endian.
    EXPECT_EQ(LE_ReadU16(skin->split.second + 2), 0x1817);
    EXPECT_EQ(skin->inverseMatrices[1].pos.y, 2.0f);
    EXPECT_EQ(Written(read), bytes);
}

TEST_F(Skins, DamagedSkinDataIsRefused) {
    const std::vector<u8> good = Written(Skinned());
    std::vector<u8> badBone = good;
    // Past the 24 bytes of headers, the head word and the three used bones, the indices begin.
    // Only bones 0 to 2 exist, so 9 is out of range.
    badBone[24 + 4 + 3] = 9;  // vertex 0's first bone of three
    std::vector<u8> badUsed = good;
    badUsed[24 + 4] = 3;  // a used bone that is not there
    std::vector<u8> badWeights = good;
    badWeights[24 + 2] = 5;  // five weights a vertex
    std::vector<u8> cut(good.begin(), good.end() - 3);
    // Both chunk lengths, the extension's at offset 4 and the skin's at 16, shrink by the same
    // three bytes. The headers then agree with the shortened data, so it is the skin's own
    // contents that come up short.
    LE_WriteU32(&cut[4], LE_ReadU32(&cut[4]) - 3);
    LE_WriteU32(&cut[16], LE_ReadU32(&cut[16]) - 3);
    const struct {
        const char* what;
        const std::vector<u8>& bytes;
    } cases[] = {{"bone index", badBone}, {"used bone", badUsed}, {"weight count", badWeights}, {"cut", cut}};
    for (const auto& c : cases) {
        Geometry* geometry = NewGeometry(3);
        EXPECT_FALSE(Read(c.bytes, geometry)) << c.what;
        // A refused read must not leave a partly filled skin on the geometry.
        EXPECT_EQ(SkinGeometryGetSkin(geometry), nullptr) << c.what;
    }
}

// Older data has no weight count and no used bones; its matrices come each
// after four bytes, and there is no split data.
TEST_F(Skins, OlderSkinDataIsWorkedOut) {
    std::vector<u8> body;
    // The bytes above the bone count are zero, where newer data has the used bones and the weight
    // count. The reader has to find both from the weights: vertex 1 has two above zero, and bones
    // 0 and 1 occur.
    Word(&body, 2);  // two bones, no weight count
    Word(&body, Bones(1));
    Word(&body, Bones(0, 1));
    for (f32 w : {1.0f, 0.0f, 0.0f, 0.0f, 0.5f, 0.5f, 0.0f, 0.0f}) Word(&body, std::bit_cast<u32>(w));
    for (int b = 0; b < 2; ++b) {
        Word(&body, 0xDEADBEEF);
        // Float 12 is the x of the matrix's position, set to 1 for bone 0 and 2 for bone 1. A
        // reader that did not step over the four bytes before each matrix would find another value
        // there.
        for (int w = 0; w < 16; ++w) Word(&body, std::bit_cast<u32>(w == 12 ? static_cast<f32>(b + 1) : 0.0f));
    }
    Geometry* geometry = NewGeometry(2);
    // The headers carry the current library ID, so the older layout has to be recognised from the
    // body.
    ASSERT_TRUE(Read(Extension(body), geometry));
    const Skin* skin = SkinGeometryGetSkin(geometry);
    ASSERT_NE(skin, nullptr);
    EXPECT_EQ(skin->maxWeights, 2);
    EXPECT_EQ(std::vector<u8>(skin->usedBones, skin->usedBones + skin->numUsedBones), (std::vector<u8>{0, 1}));
    EXPECT_EQ(skin->inverseMatrices[1].pos.x, 2.0f);
}

TEST_F(Skins, ANativeSkinNeedsTheDirect3D8PlatformAndAKnownVersion) {
    // The body is a struct chunk of its own: a three-word header, then 8 bytes with the platform
    // and a count of 12 bones. Extension writes the current ID in the outer headers, so libraryId
    // changes only the inner one.
    auto native = [&](u32 platform, u32 libraryId) {
        std::vector<u8> body;
        Word(&body, ChunkStruct);
        Word(&body, 8);
        Word(&body, libraryId);
        Word(&body, platform);
        Word(&body, 12);
        return Extension(body);
    };
    const u32 current = ChunkLibraryId(LibraryVersion, LibraryBuild);
    Geometry* geometry = NewGeometry(3, GeometryPositions | GeometryNative);
    ASSERT_TRUE(Read(native(8, current), geometry));
    EXPECT_EQ(SkinGeometryGetSkin(geometry)->numBones, 12);
    EXPECT_EQ(PluginRegistryGetPluginDataSize(GeometryRegistry(), geometry), 0) << "native skins write nothing";
    EXPECT_FALSE(Read(native(9, current), NewGeometry(3, GeometryPositions | GeometryNative)));
    ErrorRecord error;
    // Takes the error left by the refused platform, so that the ErrorGet after the next read is
    // about the version.
    ErrorGet(&error);
    // The platform is the accepted one again, which leaves the library version as the only reason
    // to refuse.
    EXPECT_FALSE(Read(native(8, ChunkLibraryId(0x36000, 0)), NewGeometry(3, GeometryPositions | GeometryNative)));
    ErrorGet(&error);
    EXPECT_EQ(error.errorCode, ErrBadVersion);
}

TEST_F(Skins, AnAtomicGetsTheSkinPipelineAndItsHierarchy) {
    Atomic* atomic = AtomicCreate();
    HAnimHierarchy* hierarchy = HAnimHierarchyCreate(2, nullptr, nullptr, 0, 36);
    SkinAtomicSetHAnimHierarchy(atomic, hierarchy);
    EXPECT_EQ(SkinAtomicGetHAnimHierarchy(atomic), hierarchy);
    for (i32 type : {SkinTypeGeneric, SkinTypeMatFX, SkinTypeCustom}) {
        // Clearing the pipeline first makes sure that the one found below was set for this type
        // and not left by the type before.
        AtomicSetPipeline(atomic, nullptr);
        SkinAtomicSetType(atomic, type);
        ASSERT_NE(atomic->pipeline, nullptr);
        EXPECT_EQ(atomic->pipeline->pluginId, static_cast<u32>(SkinPluginId));
    }
    Atomic* copy = AtomicClone(atomic);
    // The clone points to the same hierarchy and does not copy it. Destroying the atomics leaves
    // the hierarchy alone, so the test destroys it once, after both.
    EXPECT_EQ(SkinAtomicGetHAnimHierarchy(copy), hierarchy);
    AtomicDestroy(copy);
    AtomicDestroy(atomic);
    HAnimHierarchyDestroy(hierarchy);
}

// Registrations refused once the engine is open make the attach fail.
TEST_F(Skins, AttachingToAnOpenEngineFails) { EXPECT_EQ(SkinPluginAttach(), 0); }

}  // namespace
