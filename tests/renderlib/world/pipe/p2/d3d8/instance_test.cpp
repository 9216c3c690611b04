/*
 * Turns hand-made mesh headers into instanced data for the device and checks the vertex ranges,
 * index buffers and resource entry that result. MakeHeader builds the source header from lists of
 * indices, D3D8InstanceMeshHeader calls a fill callback for the meshes that have indices, and the
 * callbacks record what they were given in seen. The fixture keeps the header, material and entry
 * as members so that they can be released after a test, including one that stopped early.
 */
#include "renderlib/world/pipe/p2/d3d8/d3d8instance.h"

#include <cstring>
#include <vector>

#include "renderlib/driver/d3d8/d3d8driver.h"
#include "renderlib/src/plcore/resource.h"
#include "renderlib/world/material.h"
#include "renderlib/world/mesh.h"
#include "renderlib/world/world.h"
#include "support/d3d8_engine.h"

namespace {

class Instancing : public D3D8Engine {
protected:
    void AttachPlugins() override { ASSERT_EQ(WorldLibraryAttach(), 1); }
    void BeforeStop() override {
        // The entry goes first, since its instanced meshes point to the material. The null checks
        // cover tests that never made one of these, or whose instancing failed and left entry
        // null.
        if (entry) ResourceEntryFree(entry);
        if (header) MeshHeaderDestroy(header);
        if (material) MaterialDestroy(material);
    }

    // A header of the kind with one mesh per index list.
    void MakeHeader(u32 flags, const std::vector<std::vector<u16>>& meshes) {
        u32 total = 0;
        for (const auto& indices : meshes) total += static_cast<u32>(indices.size());
        header = MeshHeaderCreate(flags, static_cast<u32>(meshes.size()), total);
        ASSERT_NE(header, nullptr);
        material = MaterialCreate();
        u16* next = MeshHeaderGetIndices(header);
        for (std::size_t i = 0; i < meshes.size(); ++i) {
            MeshEntry& mesh = MeshHeaderGetMeshes(header)[i];
            mesh.indices = next;
            mesh.numIndices = static_cast<u32>(meshes[i].size());
            mesh.material = material;
            // An empty vector may return a null data pointer, which memcpy must not be given even
            // for zero bytes.
            if (!meshes[i].empty()) std::memcpy(next, meshes[i].data(), meshes[i].size() * sizeof(u16));
            next += meshes[i].size();
        }
        header->totalIndicesInMesh = total;
    }

    // Locking with offset and size 0 maps the whole buffer. The mesh must have an index buffer, so
    // unindexed and empty meshes cannot be passed.
    static std::vector<u16> IndicesOf(const InstancedMesh& mesh) {
        std::vector<u16> indices(mesh.numIndices);
        BYTE* data = nullptr;
        EXPECT_EQ(mesh.indexBuffer->Lock(0, 0, &data, D3DLOCK_READONLY), D3D_OK);
        std::memcpy(indices.data(), data, indices.size() * sizeof(u16));
        mesh.indexBuffer->Unlock();
        return indices;
    }

    // Stores a copy of the mesh as it is at the time of the call. It succeeds on a first fill and
    // returns 0 on a refill, which lets a test see that the refusal is passed on.
    static i32 Record(void* object, InstancedMesh* mesh, i32 reinstance) {
        auto* seen = static_cast<std::vector<InstancedMesh>*>(object);
        seen->push_back(*mesh);
        return reinstance == 0 ? 1 : 0;
    }
    // With seen empty the first call goes to Record and succeeds; the second finds one mesh
    // recorded and fails, when part of the work is already done.
    static i32 FailSecond(void* object, InstancedMesh* mesh, i32 reinstance) {
        auto* seen = static_cast<std::vector<InstancedMesh>*>(object);
        return seen->size() == 1 ? 0 : Record(object, mesh, reinstance);
    }

    MeshHeader* header = nullptr;
    Material* material = nullptr;
    ResourceEntry* entry = nullptr;
    std::vector<InstancedMesh> seen;
};

// Indices are stored less the mesh's lowest; a triangle list whose first
// triangle does not use the lowest vertex is sorted by its corners.
TEST_F(Instancing, IndexedMeshesGetTheirRangesAndIndexBuffers) {
    // The first mesh spans vertices 5 to 8, so 4 vertices, and its indices less 5 are 0 1 2 2 1 3.
    // The second spans 3 to 9, which makes 7 with the unused vertex 6 counted; less 3 it is 6 5 4
    // 0 1 2, and sorting moves the triangle 0 1 2 to the front. The corners within a triangle keep
    // their order, and with it their winding.
    MakeHeader(MeshHeaderTriList, {{5, 6, 7, 7, 6, 8}, {9, 8, 7, 3, 4, 5}, {}});
    InstancedMeshHeader* instanced = D3D8InstanceMeshHeader(&seen, this, &entry, header, Record, 0);
    ASSERT_NE(instanced, nullptr);
    EXPECT_EQ(instanced->serialNum, header->serialNum);
    ASSERT_EQ(instanced->numMeshes, 3);
    EXPECT_EQ(seen.size(), 2u) << "the empty mesh has nothing to fill";
    const InstancedMesh* meshes = InstancedMeshes(instanced);
    EXPECT_EQ(meshes[0].minVertexIndex, 5u);
    EXPECT_EQ(meshes[0].numVertices, 4u);
    EXPECT_EQ(meshes[0].primType, D3DPT_TRIANGLELIST);
    EXPECT_EQ(meshes[0].material, material);
    EXPECT_EQ(IndicesOf(meshes[0]), (std::vector<u16>{0, 1, 2, 2, 1, 3})) << "first triangle uses the lowest vertex";
    EXPECT_EQ(meshes[1].minVertexIndex, 3u);
    EXPECT_EQ(meshes[1].numVertices, 7u);
    EXPECT_EQ(IndicesOf(meshes[1]), (std::vector<u16>{0, 1, 2, 6, 5, 4}));
    EXPECT_EQ(meshes[2].numVertices, 0u);
    EXPECT_EQ(meshes[2].indexBuffer, nullptr);
    EXPECT_NE(entry->link.next, nullptr) << "in the arena";
}

TEST_F(Instancing, UnindexedMeshesRunOnFromEachOther) {
    // Only the lengths of the lists matter here: the zeros are not read as vertex numbers. The
    // second mesh starts at vertex 3 because the first one uses three.
    MakeHeader(MeshHeaderTriStrip | MeshHeaderUnindexed, {{0, 0, 0}, {0, 0, 0, 0, 0}});
    InstancedMeshHeader* instanced = D3D8InstanceMeshHeader(&seen, this, &entry, header, Record, 0);
    ASSERT_NE(instanced, nullptr);
    const InstancedMesh* meshes = InstancedMeshes(instanced);
    EXPECT_EQ(meshes[1].minVertexIndex, 3u);
    EXPECT_EQ(meshes[1].numVertices, 5u);
    EXPECT_EQ(meshes[1].primType, D3DPT_TRIANGLESTRIP);
    EXPECT_EQ(meshes[1].indexBuffer, nullptr);
}

TEST_F(Instancing, AFailingMeshLeavesNothingBehind) {
    MakeHeader(MeshHeaderTriList, {{0, 1, 2}, {2, 1, 3}});
    EXPECT_EQ(D3D8InstanceMeshHeader(&seen, this, &entry, header, FailSecond, 0), nullptr);
    // The first mesh had been filled by then, yet the owner's pointer must be null again, or
    // BeforeStop would free the entry.
    EXPECT_EQ(entry, nullptr);
}

TEST_F(Instancing, PersistentDataLivesOutsideTheArena) {
    MakeHeader(MeshHeaderTriFan, {{4, 5, 6, 7}});
    InstancedMeshHeader* instanced = D3D8InstanceMeshHeader(&seen, this, &entry, header, Record, 1);
    ASSERT_NE(instanced, nullptr);
    // An entry outside the arena is not linked into its list, so emptying the arena below does not
    // reach it and the owner has to free it.
    EXPECT_EQ(entry->link.next, nullptr);
    EXPECT_EQ(InstancedMeshes(instanced)[0].primType, D3DPT_TRIANGLEFAN);
    EXPECT_EQ(ResourcesEmptyArena(), 1);
    EXPECT_NE(entry, nullptr) << "never thrown out";
    EXPECT_EQ(D3D8ReinstanceMeshes(&seen, instanced, header, Record), 0) << "the callback refuses a refill";
}

}  // namespace
