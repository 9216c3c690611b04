// Worlds with triangle geometry, stepped as the game steps them: a kart-sized
// box scraping along a wall at racing speed, a ball rolling over bumpy
// ground, a box dropped on a heightfield.
#include <gtest/gtest.h>

#include <cmath>

#include "phbase/librarytest.h"
#include "phcollide/geometryprimitive.h"
#include "phcollide/trianglefixtures.h"
#include "phcollide/worldscenes.h"

namespace {

class TriangleSceneTest : public LibraryTest {};

enum class Volume { Mopp, Kdop, ObbTree };

// Fixed triangle geometry with the given volume.
RigidBody* addFixedMesh(WorldScene& scene, phTriangleStore* mesh, Volume volume, const Quaternion& rotation) {
    if (volume == Volume::Mopp) {
        EXPECT_TRUE(giveMopp(*mesh));
    }
    RigidBody* body = scene.addMesh(mesh, 0.0f, Vector4(), rotation);
    GeometryPrimitive* g = static_cast<GeometryPrimitive*>(body->primitives[0]);
    if (volume == Volume::Kdop) g->acquireKdop();
    if (volume == Volume::ObbTree) g->acquireObbTree();
    return body;
}

// The wall z = 0 facing +z, 60 m long and 3 m high: a grid stood up by a
// quarter turn about x.
RigidBody* addWall(WorldScene& scene, Volume volume) {
    phTriangleStore* mesh = phNew<phTriangleStore>(MEMCLASS_GEOMETRY);
    addHeightGrid(*mesh, 60, 3, 1.0f, -5.0f, -3.0f, flatGround);
    const f32 h = 0.70710678f;
    return addFixedMesh(scene, mesh, volume, Quaternion(h, h, 0, 0));
}

f32 lowestWorldZ(RigidBody* body) {
    GeometryPrimitive* g = static_cast<GeometryPrimitive*>(body->primitives[0]);
    f32 lowest = 1e30f;
    Vector4 v;
    for (u32 i = 0; i < g->geometry->getVertexCount(); ++i) lowest = std::fmin(lowest, g->getWorldVertex(v, i).z);
    return lowest;
}

// A chassis-sized box driven into the wall at 5 m/s while going 25 m/s along
// it: it scrapes along, never passing through, through every volume a wall
// can have.
TEST_F(TriangleSceneTest, ABoxScrapesAlongATriangleWallWithoutPassingThrough) {
    for (Volume volume : {Volume::Mopp, Volume::Kdop, Volume::ObbTree}) {
        WorldScene scene;
        scene.addPlane(Vector4(0, 1, 0), Vector4());
        addWall(scene, volume);
        RigidBody* box = scene.addBox(Vector4(0.9f, 0.3f, 0.6f), 150.0f, Vector4(0, 0.35f, 1.0f));
        box->linearVelocity.set(25.0f, 0.0f, -5.0f);
        f32 deepest = 1e30f;
        for (int frame = 0; frame < 100; ++frame) {
            scene.frame();
            deepest = std::fmin(deepest, lowestWorldZ(box));
        }
        EXPECT_GE(deepest, -WorldScene::kTolerance) << static_cast<int>(volume);
        EXPECT_GT(box->position.x, 20.0f) << "it slides on along the wall";
        EXPECT_LT(box->position.z, 3.0f) << "and is not thrown far back";
    }
}

f32 bumps(f32 x, f32 z) { return 0.15f * std::sin(0.9f * x) * std::cos(0.7f * z); }

// Rolling at 5 m/s over bumps of 15 cm, the ball stays on the surface: never
// sinking into it, never thrown off it.
TEST_F(TriangleSceneTest, ABallRollsOverBumpyTriangulatedGround) {
    WorldScene scene;
    phTriangleStore* mesh = phNew<phTriangleStore>(MEMCLASS_GEOMETRY);
    addHeightGrid(*mesh, 30, 8, 1.0f, -3.0f, -4.0f, bumps);
    addFixedMesh(scene, mesh, Volume::Mopp, kIdentityQuaternion);
    RigidBody* ball = scene.addSphere(0.5f, 1.0f, Vector4(0, bumps(0, 0) + 0.55f, 0));
    ball->linearVelocity.set(5.0f, 0.0f, 0.0f);
    f32 lowest = 1e30f, highest = -1e30f;
    for (int frame = 0; frame < 150; ++frame) {
        scene.frame();
        const f32 gap = ball->position.y - bumps(ball->position.x, ball->position.z) - 0.5f;
        lowest = std::fmin(lowest, gap);
        highest = std::fmax(highest, gap);
    }
    EXPECT_GT(lowest, -0.05f);
    EXPECT_LT(highest, 0.3f);
    EXPECT_GT(ball->position.x, 8.0f);
    EXPECT_LT(ball->position.x, 26.0f);
}

// Dropped tipped from 2 m onto a flat heightfield met by its triangles, the
// box comes to rest on it.
TEST_F(TriangleSceneTest, ABoxDroppedOnAHeightfieldComesToRest) {
    WorldScene scene;
    SlopeHeightfield field(0.0f, Vector4(10, 5, 10));
    scene.addHeightfield(&field);
    const f32 s = std::sin(0.2f);
    RigidBody* box =
        scene.addBox(Vector4(0.5f, 0.5f, 0.5f), 1.0f, Vector4(5, 2, 5), Quaternion(std::cos(0.2f), s * 0.6f, 0, s * 0.8f));
    f32 lowest = 1e30f;
    for (int frame = 0; frame < 300; ++frame) {
        scene.frame();
        lowest = std::fmin(lowest, box->position.y);
    }
    EXPECT_GT(lowest, 0.5f - WorldScene::kTolerance);
    EXPECT_NEAR(box->position.y, 0.5f, WorldScene::kTolerance);
    EXPECT_FALSE(box->isActive()) << "at rest it goes to sleep";
    EXPECT_NEAR(box->position.x, 5.0f, 1.0f);
}

}  // namespace
