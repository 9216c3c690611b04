/*
 * Tests how a world ties atomics, lights, cameras and clumps to its sectors, how a sector's
 * extension is streamed, and how a geometry is sorted by material. The fixture makes a world from
 * a box, which has a single sector, so the checks can look at that sector's lists directly. Adding
 * or moving an object does not change its ties at once: FrameSyncDirty() has to run before the
 * lists are checked. Removing or destroying an object takes effect without it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "base/endian.h"
#include "renderlib/src/pipe/p2/pipeline.h"
#include "renderlib/src/plcore/chunk.h"
#include "renderlib/src/plcore/memorybytes.h"
#include "renderlib/src/plcore/pluginstream.h"
#include "renderlib/world/atomic.h"
#include "renderlib/world/geometry.h"
#include "renderlib/world/light.h"
#include "renderlib/world/mesh.h"
#include "renderlib/world/worldobj.h"
#include "worldfixture.h"

namespace {

class Worlds : public WorldEngine {
protected:
    void SetUp() override {
        WorldEngine::SetUp();
        // The upper corner comes first and the lower one second.
        const BBox box{{200.0f, 200.0f, 200.0f}, {-200.0f, -200.0f, -200.0f}};
        world_ = WorldCreate(&box);
        ASSERT_NE(world_, nullptr);
        // The cast holds only because the root of a box world is itself a sector;
        // BoxWorldHasOneEmptySector checks the type.
        sector_ = reinterpret_cast<WorldSector*>(WorldGetRootSector(world_));
    }
    void TearDown() override {
        // A test that destroys the world itself must set world_ to null, or it would be destroyed
        // twice here.
        if (world_) WorldDestroy(world_);
        WorldEngine::TearDown();
    }
    static int Count(LLLink* list) {
        int n = 0;
        // The list is a ring through its head, so the walk ends on coming back to the head, and an
        // empty list counts 0.
        for (LLLink* link = list->next; link != list; link = link->next) ++n;
        return n;
    }
    static std::vector<Atomic*> AtomicsOf(WorldSector* sector) {
        std::vector<Atomic*> atomics;
        // The lambda captures nothing so that it can be passed as a plain function pointer; the
        // vector travels through the data argument.
        WorldSectorForAllAtomics(sector, [](Atomic* a, void* data) {
            static_cast<std::vector<Atomic*>*>(data)->push_back(a);
            return a;
        }, &atomics);
        return atomics;
    }
    static void MoveTo(Frame* frame, const Vector3& position) {
        // Replaces the matrix instead of adding to it, so the position is absolute however often a
        // frame is moved.
        MatrixTranslate(&frame->modelling, &position, CombineReplace);
        FrameUpdateObjects(frame);
    }
    World* world_ = nullptr;
    WorldSector* sector_ = nullptr;
};

TEST_F(Worlds, BoxWorldHasOneEmptySector) {
    EXPECT_EQ(world_->type, WorldObjectType);
    EXPECT_EQ(world_->renderOrder, WorldRenderBackToFront);
    EXPECT_EQ(world_->formatFlags, 0u);
    ASSERT_EQ(sector_->type, SectorNodeSector);
    EXPECT_EQ(sector_->boundingBox.sup.x, 200.0f);
    EXPECT_EQ(sector_->tightBoundingBox.inf.z, -200.0f);
    EXPECT_EQ(sector_->mesh, MeshHeaderGetEmpty());
    EXPECT_EQ(sector_->numPolygons, 0);
    EXPECT_EQ(world_->renderCallBack(sector_), sector_);  // nothing to draw is a success
    EXPECT_EQ(WorldFindSectorOwner(sector_), world_);

    const BBox other{{1.0f, 1.0f, 1.0f}, {-1.0f, -1.0f, -1.0f}};
    World* second = WorldCreate(&other);
    WorldSector* secondSector = reinterpret_cast<WorldSector*>(WorldGetRootSector(second));
    EXPECT_EQ(WorldFindSectorOwner(secondSector), second);
    WorldDestroy(second);
    EXPECT_EQ(WorldFindSectorOwner(secondSector), nullptr);
}

TEST_F(Worlds, SectorsCarryTheirMeshAndRightsInTheirExtension) {
    Pipeline owner{};
    owner.pluginId = 0x11D;
    owner.pluginData = 9;
    sector_->pipeline = &owner;
    const std::vector<u8> bytes = MemoryStreamBytes(
        [&](Stream* s) { ASSERT_TRUE(PluginRegistryWriteDataChunks(WorldSectorRegistry(), s, sector_)); });
    // The extension: the empty mesh header (flags, meshes, indices) and the rights.
    const u32 id = ChunkLibraryId(LibraryVersion, LibraryBuild);
    // The extension's length is 44: a 12-byte header and 12 bytes for the mesh, then a 12-byte
    // header and 8 bytes for the rights. With the extension's own header that makes 56 bytes, or
    // 14 words.
    const u32 expected[] = {ChunkExtension, 12 + 12 + 12 + 8, id, MeshHeaderPluginId, 12, id, 0, 0, 0,
                            RightsPluginId, 8, id, 0x11D, 9};
    ASSERT_EQ(bytes.size(), sizeof(expected));
    for (std::size_t i = 0; i < 14; ++i) EXPECT_EQ(LE_ReadU32(&bytes[4 * i]), expected[i]) << i;

    ByteStream in(bytes);
    ASSERT_TRUE(PluginRegistryReadDataChunks(WorldSectorRegistry(), in.get(), sector_));
    ASSERT_NE(sector_->mesh, nullptr);
    // Reading gives the sector a header of its own, even though it has no meshes, in place of the
    // shared empty one.
    EXPECT_NE(sector_->mesh, MeshHeaderGetEmpty());
    EXPECT_EQ(sector_->mesh->numMeshes, 0);
    // The pipeline is a local of this test, so the sector must let go of it before TearDown()
    // destroys the world.
    sector_->pipeline = nullptr;
}

TEST_F(Worlds, AtomicsAreTiedAtTheirFramesSynchronisation) {
    Atomic* atomic = AtomicCreate();
    atomic->boundingSphere = Sphere{{0.0f, 0.0f, 0.0f}, 1.0f};
    Frame* frame = FrameCreate();
    AtomicSetFrame(atomic, frame);
    // Synchronises the new frame before the atomic joins the world. The frame is not moved again
    // before the next synchronisation, so the tie made there shows that adding the atomic is
    // enough to schedule it.
    FrameSyncDirty();
    WorldAddAtomic(world_, atomic);
    EXPECT_EQ(AtomicGetWorld(atomic), world_);
    EXPECT_TRUE(AtomicsOf(sector_).empty());  // not before the frame synchronises
    FrameSyncDirty();
    EXPECT_EQ(AtomicsOf(sector_), std::vector<Atomic*>{atomic});
    EXPECT_EQ(Count(&sector_->collAtomicsInWorldSector), 1);

    MoveTo(frame, Vector3{10.0f, 0.0f, 0.0f});
    FrameSyncDirty();
    EXPECT_EQ(AtomicsOf(sector_), std::vector<Atomic*>{atomic});  // replaced, not added
    EXPECT_EQ(Count(&atomic->llWorldSectorsInAtomic), 1);

    // An atomic without the collision flag joins the sector's other list.
    Atomic* decor = AtomicCreate();
    // Sets the render flag alone, which leaves out the collision flag.
    AtomicSetFlags(decor, AtomicRender);
    AtomicSetFrame(decor, frame);
    WorldAddAtomic(world_, decor);
    FrameSyncDirty();
    EXPECT_EQ(Count(&sector_->noCollAtomicsInWorldSector), 1);

    WorldRemoveAtomic(world_, atomic);
    EXPECT_EQ(AtomicGetWorld(atomic), nullptr);
    // No synchronisation comes between the removal and this check: the ties are cut at once.
    EXPECT_EQ(Count(&sector_->collAtomicsInWorldSector), 0);
    AtomicDestroy(decor);  // its ties go with it
    EXPECT_EQ(Count(&sector_->noCollAtomicsInWorldSector), 0);
    AtomicDestroy(atomic);
    FrameDestroy(frame);
}

TEST_F(Worlds, LocalLightsAreTiedAndDirectionalOnesListed) {
    Frame* frame = FrameCreate();
    MoveTo(frame, Vector3{5.0f, 5.0f, 5.0f});
    Light* sun = LightCreate(LightDirectional);
    Light* lamp = LightCreate(LightPoint);
    LightSetFrame(sun, frame);
    LightSetFrame(lamp, frame);
    WorldAddLight(world_, sun);
    WorldAddLight(world_, lamp);
    FrameSyncDirty();
    EXPECT_EQ(Count(&world_->directionalLightList), 1);
    EXPECT_EQ(Count(&world_->localLightList), 1);
    // The directional light is kept in the world's list alone and has no ties to sectors.
    EXPECT_TRUE(LLLinkIsEmpty(&sun->WorldSectorsInLight));
    // A point light of radius 0 still lights the sector it stands in.
    EXPECT_EQ(Count(&sector_->lightsInWorldSector), 1);
    // The new radius makes the light be tied again; the count must stay 1, so the old tie has to
    // be replaced.
    LightSetRadius(lamp, 3.0f);
    FrameSyncDirty();
    EXPECT_EQ(Count(&sector_->lightsInWorldSector), 1);

    WorldRemoveLight(world_, lamp);
    EXPECT_EQ(LightGetWorld(lamp), nullptr);
    EXPECT_EQ(Count(&sector_->lightsInWorldSector), 0);
    EXPECT_EQ(Count(&world_->localLightList), 0);
    LightDestroy(sun);  // leaves the world on its own
    EXPECT_EQ(Count(&world_->directionalLightList), 0);
    LightDestroy(lamp);
    FrameDestroy(frame);
}

TEST_F(Worlds, CamerasFindTheSectorsInTheirFrustum) {
    Camera* camera = CameraCreate();
    Frame* frame = FrameCreate();
    ObjectHasFrameSetFrame(&camera->object, frame);
    WorldAddCamera(world_, camera);
    EXPECT_EQ(CameraGetWorld(camera), world_);
    FrameSyncDirty();
    i32 count = 0;
    WorldSector** visible = CameraGetVisibleSectors(camera, &count);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(visible[0], sector_);

    // Far outside the world, looking away from it.
    MoveTo(frame, Vector3{0.0f, 0.0f, 1000.0f});
    FrameSyncDirty();
    CameraGetVisibleSectors(camera, &count);
    EXPECT_EQ(count, 0);

    // The world becomes current between begin and end even though the camera sees no sector at
    // this point.
    EXPECT_EQ(CameraBeginUpdate(camera), camera);
    EXPECT_EQ(WorldGetCurrent(), world_);
    EXPECT_EQ(CameraEndUpdate(camera), camera);
    EXPECT_EQ(WorldGetCurrent(), nullptr);

    EXPECT_EQ(WorldRemoveCamera(world_, camera), world_);
    // A second removal fails, since the camera is no longer in the world.
    EXPECT_EQ(WorldRemoveCamera(world_, camera), nullptr);
    CameraDestroy(camera);
    FrameDestroy(frame);
}

TEST_F(Worlds, ClumpsBringTheirMembersAndDestructionFreesTies) {
    Clump* clump = ClumpCreate();
    Frame* frame = FrameCreate();
    // The clump, its atomics and its light share one frame, so a single synchronisation ties them.
    ClumpSetFrame(clump, frame);
    for (int i = 0; i < 2; ++i) {
        Atomic* atomic = AtomicCreate();
        AtomicSetFrame(atomic, frame);
        ClumpAddAtomic(clump, atomic);
    }
    Light* lamp = LightCreate(LightSpot);
    LightSetFrame(lamp, frame);
    ClumpAddLight(clump, lamp);
    WorldAddClump(world_, clump);
    EXPECT_EQ(world_->numClumpsInWorld, 1);
    EXPECT_EQ(ClumpGetWorld(clump), world_);
    FrameSyncDirty();
    EXPECT_EQ(AtomicsOf(sector_).size(), 2u);
    EXPECT_EQ(Count(&sector_->lightsInWorldSector), 1);

    // The world goes first: its ties are freed and its objects leave it.
    WorldDestroy(world_);
    // Keeps TearDown() from destroying the world a second time.
    world_ = nullptr;
    EXPECT_EQ(ClumpGetWorld(clump), nullptr);
    EXPECT_EQ(LightGetWorld(lamp), nullptr);
    EXPECT_TRUE(LLLinkIsEmpty(&lamp->WorldSectorsInLight));
    ClumpForAllAtomics(clump, [](Atomic* a, void*) {
        EXPECT_EQ(AtomicGetWorld(a), nullptr);
        EXPECT_TRUE(LLLinkIsEmpty(&a->llWorldSectorsInAtomic));
        return a;
    }, nullptr);
    ClumpDestroy(clump);
}

TEST_F(Worlds, SortingByMaterialSplitsSharedVertices) {
    // A cube: top and bottom of one material, the sides of another.
    Geometry* cube = GeometryCreate(8, 12, GeometryPositions | GeometryPrelit);
    for (i32 i = 0; i < 8; ++i) {
        // The bits of the index are the coordinates: vertex 5 is binary 101 and lies at (1, 0, 1).
        cube->morphTarget[0].verts[i] = Vector3{f32(i & 1), f32((i >> 1) & 1), f32(i >> 2)};
        // The red value records the vertex's original number, so it can be compared with the remap
        // table after sorting.
        cube->preLitLum[i] = RGBA{static_cast<u8>(i), 0, 0, 255};
    }
    // The first two faces lie at z = 0 and z = 1 and become the caps, triangles 0 to 3. The other
    // four are the sides, triangles 4 to 11. Each quad is cut along its first and third corner:
    // face 0 gives 0, 1, 3 and 0, 3, 2.
    const u16 faces[6][4] = {{0, 1, 3, 2}, {4, 6, 7, 5}, {0, 4, 5, 1}, {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 5, 7, 3}};
    Material* caps = MaterialCreate();
    Material* sides = MaterialCreate();
    for (int f = 0; f < 6; ++f) {
        const u16* q = faces[f];
        GeometryTriangle* t = &cube->triangles[2 * f];
        GeometryTriangleSetVertexIndices(cube, t, q[0], q[1], q[2]);
        GeometryTriangleSetVertexIndices(cube, t + 1, q[0], q[2], q[3]);
        GeometryTriangleSetMaterial(cube, t, f < 2 ? caps : sides);
        GeometryTriangleSetMaterial(cube, t + 1, f < 2 ? caps : sides);
    }
    // After this only the geometry's material list holds the two materials, which the count of 2
    // further down depends on.
    MaterialDestroy(caps);
    MaterialDestroy(sides);
    GeometryUnlock(cube);

    // Static, so that the lambda can reach it without a capture and still be passed as a function
    // pointer.
    static std::vector<u16> remap;
    Geometry* sorted = GeometrySortByMaterial(cube, [](Geometry*, Geometry*, u16* table, u16 count) {
        remap.assign(table, table + count);
    });
    ASSERT_NE(sorted, nullptr);
    // Every corner touches a cap and a side: each is split in two.
    EXPECT_EQ(sorted->numVertices, 16);
    ASSERT_EQ(remap.size(), 16u);
    for (i32 v = 0; v < 16; ++v) {
        EXPECT_EQ(sorted->morphTarget[0].verts[v].x, cube->morphTarget[0].verts[remap[v]].x);
        EXPECT_EQ(sorted->preLitLum[v].red, remap[v]);
    }
    for (i32 t = 0; t < 12; ++t) {
        const GeometryTriangle& triangle = sorted->triangles[t];
        EXPECT_EQ(triangle.matIndex, t < 4 ? 0 : 1);
        // Cap triangles use vertices 0 to 7 and side triangles 8 to 15.
        for (u16 v : triangle.vertIndex) EXPECT_EQ(v < 8, t < 4) << t;  // each material's vertices in one run
    }
    EXPECT_EQ(sorted->matList.numMaterials, 2);
    // One reference belongs to the cube's list and one to the sorted copy's.
    EXPECT_EQ(cube->matList.materials[0]->refCount, 2);
    ASSERT_NE(sorted->mesh, nullptr);
    EXPECT_EQ(sorted->mesh->numMeshes, 2);
    // Half the diagonal of a unit cube is the square root of 0.75, about 0.866; the factor 1.001
    // is the margin expected on top.
    EXPECT_FLOAT_EQ(sorted->morphTarget[0].boundingSphere.radius, std::sqrt(0.75f) * 1.001f);  // recomputed
    GeometryDestroy(sorted);
    GeometryDestroy(cube);
}

}  // namespace
