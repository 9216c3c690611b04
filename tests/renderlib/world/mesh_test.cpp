/*
 * Builds mesh headers by hand and checks how they are written to a stream, read back, walked and
 * mapped to device primitives. The fixture holds a two-material list and one material outside it.
 * Bytes turns a header into stream bytes and Read turns bytes into a new header, both resolving
 * materials through that list. The damage test overwrites single words of a good stream, so it
 * relies on the layout that the round-trip test pins down. Headers are destroyed by the tests,
 * materials by the fixture.
 */
#include <gtest/gtest.h>

#include <vector>

#include "base/endian.h"
#include "renderlib/src/plcore/memorybytes.h"
#include "renderlib/world/material.h"
#include "renderlib/world/mesh.h"
#include "worldfixture.h"

namespace {

class MeshHeaders : public WorldEngine {
protected:
    void SetUp() override {
        WorldEngine::SetUp();
        MaterialListInitialize(&list_);
        for (int i = 0; i < 2; ++i) {
            Material* material = MaterialCreate();
            MaterialListAppendMaterial(&list_, material);
            // Drops the reference from MaterialCreate; the list has to keep the material alive,
            // since the tests go on using list_.materials.
            MaterialDestroy(material);
        }
        stranger_ = MaterialCreate();
    }
    void TearDown() override {
        MaterialDestroy(stranger_);
        MaterialListDeinitialize(&list_);
        WorldEngine::TearDown();
    }
    // Meshes of 3, 0 and 6 indices; the last one's material is not in the list.
    MeshHeader* ThreeMeshes() {
        MeshHeader* header = MeshHeaderCreate(MeshHeaderTriList, 3, 9);
        MeshEntry* meshes = MeshHeaderGetMeshes(header);
        u16* indices = MeshHeaderGetIndices(header);
        // Descending values 8 to 0 differ from their positions, so an index read from the wrong
        // place shows up.
        for (u16 i = 0; i < 9; ++i) indices[i] = static_cast<u16>(8 - i);
        meshes[0] = MeshEntry{indices, 3, list_.materials[1]};
        // The empty mesh takes no room: it starts where the third mesh starts, at index 3.
        meshes[1] = MeshEntry{indices + 3, 0, list_.materials[0]};
        meshes[2] = MeshEntry{indices + 3, 6, stranger_};
        return header;
    }
    std::vector<u8> Bytes(const MeshHeader* header, i32 native) {
        // ASSERT_TRUE returns from the function it is in and so needs a void one; inside the
        // lambda it can be used although Bytes returns a vector.
        return MemoryStreamBytes(
            [&](Stream* s) { ASSERT_TRUE(MeshHeaderStreamWrite(header, &list_, native, s)); });
    }
    // The indices run up to 8, so 9 vertices is the smallest count that accepts them. The caller
    // owns the header returned.
    MeshHeader* Read(const std::vector<u8>& bytes, i32 native, i32 vertices = 9) {
        ByteStream in(bytes);
        return MeshHeaderStreamRead(in.get(), static_cast<i32>(bytes.size()), &list_, native, vertices);
    }
    MaterialList list_;
    Material* stranger_ = nullptr;
};

TEST_F(MeshHeaders, ExtensionLayoutAndRoundTrip) {
    MeshHeader* header = ThreeMeshes();
    const std::vector<u8> bytes = Bytes(header, 0);
    ASSERT_EQ(bytes.size(), 72u);
    EXPECT_EQ(MeshHeaderStreamGetSize(header, 0), 72);
    // Flags, mesh count and total come first, then for each mesh its index count, its material's
    // place in the list and its indices, widened to 32 bits: 12 + 3 * 8 + 9 * 4 = 72 bytes. The
    // third mesh's material is not in the list and is written as 0.
    const u32 expected[] = {0, 3, 9, 3, 1, 8, 7, 6, 0, 0, 6, 0, 5, 4, 3, 2, 1, 0};
    for (int i = 0; i < 18; ++i) EXPECT_EQ(LE_ReadU32(&bytes[4 * i]), expected[i]) << i;

    MeshHeader* read = Read(bytes, 0);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->numMeshes, 3);
    EXPECT_EQ(read->totalIndicesInMesh, 9u);
    const MeshEntry* meshes = MeshHeaderGetMeshes(read);
    EXPECT_EQ(meshes[0].material, list_.materials[1]);
    // Written as 0, the stranger comes back as the list's first material, so this mesh does not
    // survive the round trip unchanged.
    EXPECT_EQ(meshes[2].material, list_.materials[0]);
    EXPECT_EQ(meshes[2].indices, meshes[0].indices + 3);
    EXPECT_EQ(meshes[2].indices[5], 0);
    EXPECT_EQ(Bytes(read, 0).size(), 72u);

    // A native owner keeps no indices.
    const std::vector<u8> native = Bytes(header, 1);
    EXPECT_EQ(native.size(), 12u + 3 * 8);
    MeshHeader* nativeRead = Read(native, 1);
    ASSERT_NE(nativeRead, nullptr);
    EXPECT_EQ(MeshHeaderGetMeshes(nativeRead)[2].numIndices, 6u);
    // Each header made takes the next serial number, so no other header may be created between the
    // two reads. The cast lets the number wrap from 65535 to 0.
    EXPECT_EQ(nativeRead->serialNum, static_cast<u16>(read->serialNum + 1));
    MeshHeaderDestroy(nativeRead);
    MeshHeaderDestroy(read);
    MeshHeaderDestroy(header);
}

// The walk visits the meshes in order until a callback says stop.
TEST_F(MeshHeaders, TheWalkVisitsMeshesUntilTheCallbackStops) {
    MeshHeader* header = ThreeMeshes();
    struct Walk {
        std::vector<u32> counts;
        size_t stopAfter;
    };
    const auto visit = [](MeshEntry* mesh, MeshHeader*, void* data) -> MeshEntry* {
        auto* walk = static_cast<Walk*>(data);
        walk->counts.push_back(mesh->numIndices);
        // The count includes the mesh just pushed, so stopAfter 1 stops after the first mesh,
        // while 9 is never reached by three meshes.
        return walk->counts.size() < walk->stopAfter ? mesh : nullptr;
    };
    Walk all{{}, 9};
    EXPECT_EQ(MeshHeaderForAllMeshes(header, visit, &all), header);
    EXPECT_EQ(all.counts, (std::vector<u32>{3, 0, 6}));
    Walk first{{}, 1};
    MeshHeaderForAllMeshes(header, visit, &first);
    EXPECT_EQ(first.counts, (std::vector<u32>{3}));
    MeshHeaderDestroy(header);
}

TEST_F(MeshHeaders, DamagedExtensionsAreRefused) {
    MeshHeader* header = ThreeMeshes();
    const std::vector<u8> good = Bytes(header, 0);
    MeshHeaderDestroy(header);
    struct Damage {
        const char* what;
        std::size_t offset;
        u32 value;
    };
    // Offsets 4 and 8 are the mesh count and the total; 12, 16 and 20 are the first mesh's index
    // count, material and first index. A total of 10 needs 40 bytes of indices where 36 are
    // present. 0x10001 cut to 16 bits would be 1, a valid index, so the range has to be checked on
    // the full word.
    const Damage damages[] = {
        {"more meshes than the data", 4, 4},
        {"more meshes than a header holds", 4, 0x10000},
        {"a total beyond the data", 8, 10},
        {"mesh counts above the total", 12, 4},
        {"a material outside the list", 16, 2},
        {"an index past the vertices", 20, 9},
        {"an index past 16 bits", 20, 0x10001},
    };
    for (const Damage& damage : damages) {
        std::vector<u8> bytes = good;
        LE_WriteU32(&bytes[damage.offset], damage.value);
        EXPECT_EQ(Read(bytes, 0), nullptr) << damage.what;
        EXPECT_NE(TakeError().errorCode, ErrNoError) << damage.what;
    }
    // Without its last word the stream lacks the final index, and Read passes the shorter length
    // along.
    const std::vector<u8> cut(good.begin(), good.end() - 4);
    EXPECT_EQ(Read(cut, 0), nullptr);
    // The undamaged stream fails too when there are only 8 vertices, as index 8 is then one too
    // many.
    EXPECT_EQ(Read(good, 0, 8), nullptr);
}

TEST_F(MeshHeaders, KindsMapToPrimitives) {
    const std::pair<u32, i32> pairs[] = {
        {MeshHeaderTriList, PrimTypeTriList},   {MeshHeaderTriStrip, PrimTypeTriStrip},
        {MeshHeaderTriFan, PrimTypeTriFan},     {MeshHeaderLineList, PrimTypeLineList},
        {MeshHeaderPolyLine, PrimTypePolyLine}, {MeshHeaderPointList, PrimTypePointList},
    };
    for (const auto& [kind, primitive] : pairs) {
        EXPECT_EQ(MeshGetPrimitiveType(kind), primitive);
        EXPECT_EQ(MeshGetFlagsFromPrimitiveType(primitive), kind);
    }
    // The unindexed flag says how vertices are fetched, not what is drawn, so it must not disturb
    // the lookup.
    EXPECT_EQ(MeshGetPrimitiveType(MeshHeaderTriStrip | MeshHeaderUnindexed), PrimTypeTriStrip);
    EXPECT_EQ(MeshGetPrimitiveType(3), PrimTypeNone);
}

}  // namespace
