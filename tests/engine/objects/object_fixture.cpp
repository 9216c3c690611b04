/*
 * Builds and dismantles the world that object tests run in, and supplies the helpers they share.
 * Setup goes from frames, configuration and scene through physics to callbacks, descriptions and a
 * pool; teardown destroys the objects first, then checks that bodies, meshes and frames are gone
 * while the pools that count them still exist. The world, floor and pool pointers tie the helpers
 * together: the floor joins the world's bodies, and stepping advances the world before the pool.
 */
#include "object_fixture.h"

#include <filesystem>

#include "engine/assets/mesh.h"
#include "engine/core/blockpool.h"
#include "engine/core/config.h"
#include "engine/objects/callback.h"
#include "engine/objects/framenode.h"
#include "engine/objects/objectdesc.h"
#include "engine/physics/physicsbody.h"
#include "engine/physics/physicsray.h"
#include "engine/physics/physicsscene.h"
#include "engine/physics/physicsstep.h"
#include "engine/physics/physicsworld.h"
#include "engine/scene/scene.h"
#include "phcollide/trianglestore.h"
#include "tools/cfbc/compile.h"

namespace fs = std::filesystem;

void ObjectTest::SetUp() {
    MeshTest::SetUp();
    ASSERT_NE(FrameNode_Init(), nullptr);
    Cfg_Init();
    Scene_Init();
    Physics_InitMemory();
    // One size per physics list, in the order of the list constants; the array length makes an
    // extra entry a compile error, while a missing one becomes 0.
    const u32 sizes[PHYSICS_LIST_COUNT] = {64, 64, 8, 2};
    testing::internal::CaptureStdout();  // the physics library's banner
    world = Physics_CreateWorld(sizes);
    testing::internal::GetCapturedStdout();
    ASSERT_NE(world, nullptr);
    Physics_CreatePickList();
    // Objects get their bodies from this world, so it is set before any description can be loaded.
    Object_SetPhysicsWorld(world);
    Callback_Init();
    ObjectDesc_Init();
    pool = Object_CreatePool();
    ASSERT_NE(pool, nullptr);
}

void ObjectTest::TearDown() {
    // Objects go first because they own bodies, meshes and frames; the counts below would
    // otherwise report live objects as leaks.
    Object_ShutdownPools();
    // Only the floor, which no object owns, is left.
    EXPECT_EQ(BlockPool_Count(world->bodies), floor ? 1u : 0u);
    EXPECT_EQ(Mesh_PoolCount(), 0u);
    ObjectDesc_Shutdown();
    Callback_Shutdown();
    Physics_DestroyPickList();
    Physics_DestroyWorld(world);
    Physics_Shutdown();
    Scene_Shutdown();
    EXPECT_EQ(BlockPool_Count(FrameNode_GetPool()), 0u);
    FrameNode_Shutdown();
    MeshTest::TearDown();
}

void ObjectTest::Describe(const std::string& logicalName, const std::string& text) {
    WriteFile("source.cfg", text);
    std::string error;
    ASSERT_TRUE(Cfbc_Compile("source.cfg", logicalName, ".", &error)) << error;
}

void ObjectTest::CopySampleLevel() { CopyLevel("Objects", {"Cone", "Box"}); }

void ObjectTest::CopyLevel(const std::string& folder, std::initializer_list<const char*> descriptions) {
    const fs::path level = fs::path(ORX_SOURCE_DIR) / "data/Levels" / folder;
    for (const char* name : descriptions) {
        std::string error;
        ASSERT_TRUE(Cfbc_Compile((level / (std::string(name) + ".cfg")).string(),
                                 "Levels\\" + folder + "\\" + name + ".cfg", ".", &error))
            << error;
    }
    fs::create_directories("Data/Levels/" + folder);
    fs::copy_file(level / (folder + ".lws"), "Data/Levels/" + folder + "/" + folder + ".lws",
                  fs::copy_options::overwrite_existing);
}

PhysicsBody* ObjectTest::AddFloor() {
    PhysicsGeometryRecord* record = Physics_AllocGeometryRecord(world);
    record->geometry = phNew<phTriangleStore>(MEMCLASS_GEOMETRY);
    const f32 corners[4][4] = {{-50, 0, -50, 0}, {50, 0, -50, 0}, {-50, 0, 50, 0}, {50, 0, 50, 0}};
    record->geometry->addVertices(&corners[0][0], 4);
    // Both triangles are wound so that their normals point up: for 0, 2, 1 the edges (0, 0, 100)
    // and (100, 0, 0) have the cross product (0, 10000, 0).
    const IndexTriangle triangles[2] = {{{0, 2, 1}}, {{1, 2, 3}}};
    record->geometry->addTriangles(triangles, 2);
    auto* body = static_cast<PhysicsBody*>(BlockPool_Alloc(world->bodies));
    body->rigidBody = world->scene->createGeometryBody(record->geometry, false, 0.0f);
    body->geometry = record->geometry;
    const f32 origin[3] = {0, 0, 0};
    Physics_AddBody(world, body, origin, nullptr, nullptr);
    Physics_AddToPickList(body);
    floor = body;
    return body;
}

void ObjectTest::Step(f32 seconds) {
    constexpr f32 kFrame = 0.02f;
    // The half rounds to the nearest whole number of frames: one second gives 50 steps, and a time
    // under 0.01 gives none.
    for (int i = 0; i < static_cast<int>(seconds / kFrame + 0.5f); ++i) {
        Physics_StepWorld(world, kFrame);
        Object_UpdatePool(pool, kFrame);
    }
}

u32 ObjectTest::Count() const { return BlockPool_Count(pool); }
