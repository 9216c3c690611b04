#pragma once
// A physics world as the front end makes it, with frame nodes, a two-
// triangle floor and sphere bodies, torn down after each test.
#include <gtest/gtest.h>

#include "engine/core/blockpool.h"
#include "engine/objects/framenode.h"
#include "engine/physics/physicsbody.h"
#include "engine/physics/physicsray.h"
#include "engine/physics/physicsscene.h"
#include "engine/physics/physicsstep.h"
#include "engine/physics/physicsworld.h"
#include "phcollide/trianglestore.h"
#include "phdynamics/world/rigidbody.h"

class PhysicsTest : public testing::Test {
protected:
    static constexpr u32 kSizes[PHYSICS_LIST_COUNT] = {16, 8, 4, 2};
    static constexpr f32 kFrame = 0.02f;

    void SetUp() override {
        ASSERT_NE(nullptr, FrameNode_Init());
        sceneRoot = FrameNode_Create(nullptr);
        Physics_InitMemory();
        testing::internal::CaptureStdout();  // the library's start-up banner
        world = Physics_CreateWorld(kSizes);
        testing::internal::GetCapturedStdout();
        ASSERT_NE(nullptr, world);
    }
    void TearDown() override {
        Physics_DestroyPickList();
        Physics_DestroyWorld(world);
        Physics_Shutdown();
        EXPECT_EQ(0u, FrameNode_Shutdown());
    }

    // The floor y = 0 over [-10, 10] x [-10, 10]: two upward triangles of a
    // geometry record of the world, on a fixed body in the simulation.
    PhysicsBody* addFloor(f32 y = 0.0f) {
        PhysicsGeometryRecord* record = Physics_AllocGeometryRecord(world);
        record->geometry = phNew<phTriangleStore>(MEMCLASS_GEOMETRY);
        const f32 corners[4][4] = {{-10, 0, -10, 0}, {10, 0, -10, 0}, {-10, 0, 10, 0}, {10, 0, 10, 0}};
        record->geometry->addVertices(&corners[0][0], 4);
        const IndexTriangle triangles[2] = {{{0, 2, 1}}, {{1, 2, 3}}};
        record->geometry->addTriangles(triangles, 2);
        PhysicsBody* body = static_cast<PhysicsBody*>(BlockPool_Alloc(world->bodies));
        body->rigidBody = world->scene->createGeometryBody(record->geometry, false, 0.0f);
        body->geometry = record->geometry;
        const f32 at[3] = {0, y, 0};
        Physics_AddBody(world, body, at, nullptr, nullptr);
        return body;
    }
    // A ball of radius 0.5 and mass 1 in the simulation, shown by a frame
    // node.
    PhysicsBody* addBall(f32 x, f32 y, f32 z) {
        PhysicsBody* body = Physics_CreateSphereBody(world, 0.5f, 1.0f);
        body->frame = FrameNode_Create(sceneRoot);
        const f32 at[3] = {x, y, z};
        Physics_AddBody(world, body, at, nullptr, nullptr);
        return body;
    }
    // The world destroyed and made again, as after a race.
    void remakeWorld() {
        Physics_DestroyWorld(world);
        testing::internal::CaptureStdout();  // the banner again
        world = Physics_CreateWorld(kSizes);
        testing::internal::GetCapturedStdout();
        ASSERT_NE(nullptr, world);
    }
    void run(f32 seconds) {
        for (int i = 0; i < static_cast<int>(seconds / kFrame + 0.5f); ++i) Physics_StepWorld(world, kFrame);
    }

    PhysicsWorld* world = nullptr;
    // The frame nodes of bodies hang below it, as under a scene's root.
    FrameNode* sceneRoot = nullptr;
};
