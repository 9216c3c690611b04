/*
 * Tests atomics and the clumps that hold them: geometry reference counts, world bounding spheres,
 * the binary chunk format and cloning. The fixture registers a plug-in whose callback claims
 * atomics as they are read, which lets a test see that a pipeline survives the stream. Chunks are
 * made by writing a real atomic to memory and are then read back whole, damaged or cut short.
 * Leaks show as used entries in the engine's free lists, so tests destroy what they made before
 * they look at the counts.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <random>
#include <vector>

#include "base/endian.h"
#include "renderlib/src/pipe/p2/pipeline.h"
#include "renderlib/src/plcore/chunk.h"
#include "renderlib/src/plcore/memorybytes.h"
#include "renderlib/world/atomic.h"
#include "renderlib/world/geometry.h"
#include "renderlib/world/light.h"
#include "worldfixture.h"

namespace {

// Ties three things together: the registered plug-in, its stream callback and the pipeline that
// names it as owner.
constexpr u32 OwnerPluginId = 0x120;
Pipeline ownerPipeline{};
// Points the atomic at the one pipeline the tests own, so a comparison with its address tells
// whether the callback ran during a read.
i32 ClaimAtomic(void* object, i32, i32, u32) {
    static_cast<Atomic*>(object)->pipeline = &ownerPipeline;
    return 1;
}

// Starts the world engine with the plug-in in place and offers helpers to build a geometry, to
// stream an atomic and to count live objects.
class Atomics : public WorldEngine {
protected:
    // The plug-in comes first, since the callback is attached to it by id.
    void RegisterPlugins() override {
        ASSERT_GE(AtomicRegisterPlugin(0, OwnerPluginId, nullptr, nullptr, nullptr), 0);
        ASSERT_GE(AtomicSetStreamRightsCallBack(OwnerPluginId, ClaimAtomic), 0);
    }
    void SetUp() override {
        WorldEngine::SetUp();
        // The pipeline is a global shared by all the tests, so each one starts from a fresh copy.
        ownerPipeline = Pipeline{};
        ownerPipeline.pluginId = OwnerPluginId;
        ownerPipeline.pluginData = 3;
    }
    // Counts the entries in use, which makes a forgotten object visible as a number above the
    // expected one.
    static int Live(FreeList* list) { return UsedEntries(list); }
    static int LiveAtomics() { return Live(WorldModuleGlobals<AtomicGlobals>(AtomicModuleId)->atomicFreeList); }
    static int LiveClumps() { return Live(WorldModuleGlobals<AtomicGlobals>(AtomicModuleId)->clumpFreeList); }
    static int LiveLights() { return Live(WorldModuleGlobals<LightGlobals>(LightModuleId)->lightFreeList); }
    static int LiveFrames() { return Live(WorldModuleGlobals<FrameGlobals>(1027)->frameFreeList); }

    // A triangle of one material with two morph targets, unlocked.
    static Geometry* Triangle() {
        Geometry* geometry = GeometryCreate(3, 1, GeometryPositions | GeometryNormals | GeometryTextured);
        GeometryAddMorphTarget(geometry);
        for (i32 t = 0; t < 2; ++t) {
            MorphTarget* target = &geometry->morphTarget[t];
            for (i32 i = 0; i < 3; ++i) {
                // The corners are (0, 0), (s, 0) and (0, s) with s = 1 + t. The second target is
                // twice the size of the first, so their spheres differ and a blend of the two can
                // be told from either.
                target->verts[i] = Vector3{f32(i == 1) * (1 + t), f32(i == 2) * (1 + t), 0.0f};
                target->normals[i] = Vector3{0.0f, 0.0f, 1.0f};
            }
            MorphTargetCalcBoundingSphere(target, &target->boundingSphere);
        }
        geometry->triangles[0] = GeometryTriangle{{0, 1, 2}, 0};
        Material* material = MaterialCreate();
        GeometryTriangleSetMaterial(geometry, &geometry->triangles[0], material);
        // Drops only the creator's reference. The geometry keeps the material alive until it is
        // destroyed itself.
        MaterialDestroy(material);
        GeometryUnlock(geometry);
        return geometry;
    }
    // The result starts with the atomic's own 12-byte chunk header, which Read needs in order to
    // find it.
    static std::vector<u8> Bytes(const Atomic* atomic) {
        return MemoryStreamBytes([&](Stream* s) { ASSERT_TRUE(AtomicStreamWrite(atomic, s)); });
    }
    // Gives null both when no atomic chunk is found and when its contents are refused. The caller
    // destroys what it gets.
    static Atomic* Read(const std::vector<u8>& bytes) {
        ByteStream in(bytes);
        return StreamFindChunk(in.get(), ChunkAtomic, nullptr, nullptr) ? AtomicStreamRead(in.get()) : nullptr;
    }
};

TEST_F(Atomics, NewAtomicsAndTheirGeometryReferences) {
    Atomic* atomic = AtomicCreate();
    ASSERT_NE(atomic, nullptr);
    EXPECT_EQ(atomic->object.type, AtomicObjectType);
    EXPECT_EQ(AtomicGetFlags(atomic), AtomicCollisionTest | AtomicRender);
    EXPECT_EQ(atomic->interpolator.flags, AtomicInterpolatorDirtyInstance | AtomicInterpolatorDirtySphere);
    EXPECT_EQ(atomic->interpolator.time, 1.0f);
    EXPECT_EQ(atomic->renderCallBack, AtomicDefaultRender);
    EXPECT_EQ(AtomicGetFrame(atomic), nullptr);

    Geometry* geometry = Triangle();
    AtomicSetGeometry(atomic, geometry, 0);
    // One reference belongs to the test and one to the atomic.
    EXPECT_EQ(geometry->refCount, 2);
    // Setting the same geometry again must leave the count alone; a further reference would never
    // be given back.
    AtomicSetGeometry(atomic, geometry, 0);
    EXPECT_EQ(geometry->refCount, 2);
    EXPECT_EQ(AtomicGetBoundingSphere(atomic)->radius, geometry->morphTarget[0].boundingSphere.radius);
    AtomicDestroy(atomic);
    EXPECT_EQ(geometry->refCount, 1);
    GeometryDestroy(geometry);
}

// A plug-in's data lies past the atomic's own fields; an id never registered
// has no offset.
TEST_F(Atomics, PluginOffsetsAreFoundById) {
    EXPECT_GE(AtomicGetPluginOffset(WorldObjectModuleId), static_cast<i32>(sizeof(Atomic)));
    EXPECT_EQ(AtomicGetPluginOffset(0xDEADu), -1);
}

TEST_F(Atomics, WorldSphereFollowsTheFrame) {
    Atomic* atomic = AtomicCreate();
    // A new atomic is marked as having a stale sphere. Clearing the flags keeps the one set by
    // hand on the next line.
    atomic->interpolator.flags = 0;
    atomic->boundingSphere = Sphere{{1.0f, 0.0f, 0.0f}, 2.0f};
    // Without a frame the atomic stands at the origin.
    EXPECT_EQ(AtomicGetWorldBoundingSphere(atomic)->center.x, 1.0f);
    EXPECT_EQ(AtomicGetWorldBoundingSphere(atomic)->radius, 2.0f);

    Frame* frame = FrameCreate();
    AtomicSetFrame(atomic, frame);
    EXPECT_EQ(AtomicGetWorldBoundingSphere(atomic)->radius, 2.0f);

    const Vector3 along{0.0f, 0.0f, 5.0f};
    const Vector3 zAxis{0.0f, 0.0f, 1.0f};
    // A quarter turn about z takes the centre (1, 0, 0) to (0, 1, 0), and the move applied after
    // it gives (0, 1, 5).
    MatrixRotate(&frame->modelling, &zAxis, 90.0f, CombineReplace);
    MatrixTranslate(&frame->modelling, &along, CombinePostConcat);
    // The matrix was changed directly, so the frame has to be told before the atomic's sphere is
    // asked for.
    FrameUpdateObjects(frame);
    const Sphere* sphere = AtomicGetWorldBoundingSphere(atomic);
    EXPECT_NEAR(sphere->center.x, 0.0f, 1e-5f);
    EXPECT_NEAR(sphere->center.y, 1.0f, 1e-5f);
    EXPECT_NEAR(sphere->center.z, 5.0f, 1e-5f);
    EXPECT_NEAR(sphere->radius, 2.0f, 1e-5f);

    const Vector3 twice{2.0f, 2.0f, 2.0f};
    // Replaces the turn and the move, so the centre becomes (2, 0, 0) and the radius 2 * 2 = 4.
    MatrixScale(&frame->modelling, &twice, CombineReplace);
    FrameUpdateObjects(frame);
    EXPECT_NEAR(AtomicGetWorldBoundingSphere(atomic)->radius, 4.0f, 1e-5f);
    EXPECT_NEAR(AtomicGetWorldBoundingSphere(atomic)->center.x, 2.0f, 1e-5f);
    AtomicDestroy(atomic);
    FrameDestroy(frame);
}

TEST_F(Atomics, MorphTargetsInterpolateTheSphere) {
    Geometry* geometry = Triangle();
    Atomic* atomic = AtomicCreate();
    AtomicSetGeometry(atomic, geometry, 0);
    // The atomic's reference keeps the geometry, and with it the spheres a and b, valid until the
    // atomic is destroyed.
    GeometryDestroy(geometry);
    const Sphere& a = geometry->morphTarget[0].boundingSphere;
    const Sphere& b = geometry->morphTarget[1].boundingSphere;
    atomic->interpolator.startMorphTarget = 0;
    atomic->interpolator.endMorphTarget = 1;
    atomic->interpolator.position = 0.5f;
    // The interpolator's fields are written directly, so the sphere must be marked stale by hand.
    // Asking for it recomputes it and clears the mark.
    atomic->interpolator.flags |= AtomicInterpolatorDirtySphere;
    const Sphere* sphere = AtomicGetWorldBoundingSphere(atomic);
    EXPECT_FLOAT_EQ(sphere->radius, (a.radius + b.radius) / 2);
    EXPECT_FLOAT_EQ(sphere->center.x, (a.center.x + b.center.x) / 2);
    EXPECT_EQ(atomic->interpolator.flags & AtomicInterpolatorDirtySphere, 0u);

    // A target the geometry lacks falls back to the first.
    atomic->interpolator.endMorphTarget = 5;
    atomic->interpolator.flags |= AtomicInterpolatorDirtySphere;
    EXPECT_EQ(AtomicGetWorldBoundingSphere(atomic)->radius, a.radius);
    AtomicDestroy(atomic);
}

TEST_F(Atomics, AtomicChunkRoundTripsByteExactly) {
    Atomic* atomic = AtomicCreate();
    Geometry* geometry = Triangle();
    AtomicSetGeometry(atomic, geometry, 0);
    GeometryDestroy(geometry);
    // Differs from a new atomic's flags, so finding it after the read proves that it came from the
    // stream.
    AtomicSetFlags(atomic, AtomicRender);
    atomic->pipeline = &ownerPipeline;
    Frame* frame = FrameCreate();
    AtomicSetFrame(atomic, frame);

    const std::vector<u8> bytes = Bytes(atomic);
    // A chunk header is 12 bytes, type, length and version, and the stream size does not include
    // it.
    EXPECT_EQ(bytes.size(), 12 + AtomicStreamGetSize(atomic));
    // The layout checked here: the atomic's header at 0, the struct's header at 12 with its length
    // at 16, four words of record from 24, and the geometry's header at 24 + 16 = 40.
    EXPECT_EQ(LE_ReadU32(&bytes[0]), ChunkAtomic);
    EXPECT_EQ(LE_ReadU32(&bytes[12]), ChunkStruct);
    EXPECT_EQ(LE_ReadU32(&bytes[16]), 16u);
    const u32 record[] = {0, 0, AtomicRender, 0};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(LE_ReadU32(&bytes[24 + 4 * i]), record[i]) << i;
    EXPECT_EQ(LE_ReadU32(&bytes[40]), ChunkGeometry);

    Atomic* read = Read(bytes);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(AtomicGetFlags(read), AtomicRender);
    ASSERT_NE(read->geometry, nullptr);
    // The atomic that was read is the sole owner of its geometry, so destroying it frees both.
    EXPECT_EQ(read->geometry->refCount, 1);
    EXPECT_EQ(read->pipeline, &ownerPipeline);
    EXPECT_EQ(read->boundingSphere.radius, geometry->morphTarget[0].boundingSphere.radius);
    // Writing the copy again must give the same bytes, which also covers fields not compared one
    // by one.
    EXPECT_EQ(Bytes(read), bytes);
    AtomicDestroy(read);
    AtomicDestroy(atomic);
    FrameDestroy(frame);
    EXPECT_EQ(LiveMaterials(), 0);
}

TEST_F(Atomics, DamagedAtomicChunksAreRefusedWithoutLeaks) {
    Atomic* atomic = AtomicCreate();
    Geometry* geometry = Triangle();
    AtomicSetGeometry(atomic, geometry, 0);
    GeometryDestroy(geometry);
    const std::vector<u8> good = Bytes(atomic);
    AtomicDestroy(atomic);
    EXPECT_EQ(AtomicStreamWrite(AtomicCreate(), nullptr), nullptr);  // no geometry to carry
    TakeError();

    struct Damage {
        const char* what;
        std::size_t offset;
        u32 value;
    };
    // Versions lie 8 bytes into a chunk header, hence 12 + 8 = 20 and 40 + 8 = 48. The vertex
    // count is the third word after the geometry's header and its struct's header.
    const Damage damages[] = {
        {"a struct of unknown version", 20, 0x300},
        {"no geometry chunk", 40, 0x99},
        {"a geometry of unknown version", 48, 0x300},
        {"a geometry with a huge vertex count", 40 + 12 + 12 + 8, 0x7FFFFFFF},
    };
    for (const Damage& damage : damages) {
        std::vector<u8> bytes = good;
        LE_WriteU32(&bytes[damage.offset], damage.value);
        EXPECT_EQ(Read(bytes), nullptr) << damage.what;
        EXPECT_NE(TakeError().errorCode, ErrNoError) << damage.what;
    }
    // Covers every length from nothing to one byte short of the whole chunk.
    for (std::size_t cut = 0; cut < good.size(); ++cut) {
        const std::vector<u8> bytes(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(cut));
        EXPECT_EQ(Read(bytes), nullptr) << cut;
    }
    EXPECT_EQ(LiveAtomics(), 1);  // the one without geometry
    EXPECT_EQ(LiveMaterials(), 0);
}

// An atomic chunk the fuzz target found, whose geometry claims far more
// triangles than its bytes hold: it is refused before anything is made for
// them (once it asked for gigabytes).
TEST_F(Atomics, AFuzzedGeometryCountIsRefusedBeforeAnyAllocation) {
    std::ifstream file("fixtures/fuzz/atomic_huge_triangle_count.bin", std::ios::binary);
    ASSERT_TRUE(file.good());
    std::vector<u8> bytes((std::istreambuf_iterator<char>(file)), {});
    bytes.erase(bytes.begin());  // the fuzz target's reader choice
    EXPECT_EQ(Read(bytes), nullptr);
    EXPECT_NE(TakeError().errorCode, ErrNoError);
    EXPECT_EQ(LiveMaterials(), 0);
}

TEST_F(Atomics, RandomlyDamagedChunksNeverBreakTheReader) {
    Atomic* atomic = AtomicCreate();
    Geometry* geometry = Triangle();
    AtomicSetGeometry(atomic, geometry, 0);
    GeometryDestroy(geometry);
    atomic->pipeline = &ownerPipeline;
    const std::vector<u8> good = Bytes(atomic);
    AtomicDestroy(atomic);

    // A fixed seed makes every run damage the same bytes, so a failing round can be repeated.
    std::mt19937 random(25);
    for (int round = 0; round < 3000; ++round) {
        std::vector<u8> bytes = good;
        // Overwrites one to four bytes. A place may be hit twice or get the value it already had,
        // so a round can leave the chunk unchanged.
        for (int flips = 1 + static_cast<int>(random() % 4); flips > 0; --flips)
            bytes[random() % bytes.size()] = static_cast<u8>(random());
        // Damage to a coordinate, for example, can still give a readable chunk, so both outcomes
        // are accepted. Whatever is read must be destroyed for the counts at the end to hold.
        if (Atomic* read = Read(bytes)) AtomicDestroy(read);
        TakeError();
    }
    EXPECT_EQ(LiveAtomics(), 0);
    EXPECT_EQ(LiveMaterials(), 0);
}

TEST_F(Atomics, ClumpsCloneAndDestroyWholly) {
    // Frames are compared with this starting count rather than with zero.
    const int framesBefore = LiveFrames();
    Clump* clump = ClumpCreate();
    Frame* root = FrameCreate();
    ClumpSetFrame(clump, root);
    Geometry* geometry = Triangle();
    for (int i = 0; i < 3; ++i) {
        Frame* frame = FrameCreate();
        FrameAddChild(root, frame);
        Atomic* atomic = AtomicCreate();
        AtomicSetGeometry(atomic, geometry, 0);
        AtomicSetFrame(atomic, frame);
        ClumpAddAtomic(clump, atomic);
    }
    for (i32 type : {LightPoint, LightDirectional}) {
        Light* light = LightCreate(type);
        LightSetFrame(light, root);
        ClumpAddLight(clump, light);
    }
    Camera* camera = CameraCreate();
    ClumpAddCamera(clump, camera);
    // Three atomics and the test itself hold the geometry.
    EXPECT_EQ(geometry->refCount, 4);

    Clump* copy = ClumpClone(clump);
    ASSERT_NE(copy, nullptr);
    // The copies share the geometry instead of duplicating it, so three more references make 4 + 3
    // = 7.
    EXPECT_EQ(geometry->refCount, 7);
    EXPECT_EQ(LiveAtomics(), 6);
    EXPECT_EQ(LiveLights(), 4);
    // Each clump has a root and three child frames, so two clumps make 8. The lights share the
    // root, and the camera was given no frame.
    EXPECT_EQ(LiveFrames(), framesBefore + 8);
    std::vector<Atomic*> copies;
    ClumpForAllAtomics(copy, [](Atomic* a, void* data) {
        static_cast<std::vector<Atomic*>*>(data)->push_back(a);
        return a;
    }, &copies);
    ASSERT_EQ(copies.size(), 3u);
    for (Atomic* a : copies) {
        EXPECT_EQ(a->clump, copy);
        ASSERT_NE(AtomicGetFrame(a), nullptr);
        // Each copied atomic must hang in the copy's own hierarchy, not in the original's.
        EXPECT_EQ(AtomicGetFrame(a)->root, ClumpGetFrame(copy));
    }

    // A callback may take the member it is given out of the clump.
    ClumpForAllAtomics(copy, [](Atomic* a, void*) {
        AtomicDestroy(a);
        return a;
    }, nullptr);
    // The three originals must be untouched by the loss of the copies.
    EXPECT_EQ(LiveAtomics(), 3);
    ClumpDestroy(copy);
    ClumpDestroy(clump);
    EXPECT_EQ(LiveAtomics(), 0);
    EXPECT_EQ(LiveLights(), 0);
    EXPECT_EQ(LiveClumps(), 0);
    // Destroying a clump takes its whole frame hierarchy with it, so no frame is destroyed by hand
    // here.
    EXPECT_EQ(LiveFrames(), framesBefore);
    EXPECT_EQ(geometry->refCount, 1);
    GeometryDestroy(geometry);
}

}  // namespace
