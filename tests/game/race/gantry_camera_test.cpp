// The gantry over the last straight of the sample tracks meets the chase
// camera's wall test: a kart driving under it has its camera's ray stopped
// by the banner, and the camera asks the banner's drawn model through the
// collision plug-in's tree.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/objects/gameobject.h"
#include "engine/objects/vector.h"
#include "engine/physics/physicsstep.h"
#include "game/race/playercamera.h"
#include "game/race/players.h"
#include "renderlib/plugin/collis/collis.h"
#include "sights_fixture.h"

namespace {

class GantryCameraTest : public SightsViewTest, public testing::WithParamInterface<std::string> {
protected:
    PluginAttach EnginePlugins() override { return CollisionPluginAttach; }
};

f32 Along(const Vector3d& point, const Vector3d& origin, const Vector3d& direction) {
    Vector3d d;
    Vector3d_Sub(&d, &point, &origin);
    return Vector3d_Dot(&d, &direction);
}

// The kart goes down the last straight at 15 units a second, from 30 units
// before the gantry to 20 units past it, square to its banner. Only the
// kart is moved: the chase camera follows it as in the race, its ray cast
// every quarter second while clear and every frame while blocked.
TEST_P(GantryCameraTest, TheChaseCameraMeetsTheBannerOverTheLastStraight) {
    StartOn(GetParam().c_str());
    const std::vector<GameObject*> gantries = Objects("Gantry");
    ASSERT_EQ(gantries.size(), 1u);
    GameObject* gantry = gantries[0];
    PlayerRecord* record = Players_GetRecord(0);
    ASSERT_NE(record, nullptr);
    ASSERT_NE(record->camera, nullptr);
    GameObject* kart = record->kart;
    Vector3d grid, up, at, across;
    Object_GetTransform(kart, &grid, &up, &at);
    const Vector3d banner = PositionOf(gantry);  // the banner's plane passes through it
    Object_GetTransform(gantry, nullptr, nullptr, &across);
    // Square to the banner, the way the karts drive.
    const Vector3d headed = at;
    Vector3d_Cross(&at, &up, &across);
    Vector3d_Normalize(&at);
    if (Vector3d_Dot(&at, &headed) < 0.0f) Vector3d_Scale(&at, &at, -1.0f);
    const f32 before = -30.0f;
    // In the middle of the road, on the grid's level.
    const Vector3d start = {banner.x + across.x * 17.0f + at.x * before, grid.y,
                            banner.z + across.z * 17.0f + at.z * before};

    PlayerCamera* camera = record->camera;
    Camera_SetMode(camera, CAMERA_MODE_CHASE);
    const u32 queries = CollisionGeometryQueryCount();
    const f32 dt = 0.02f;
    u32 blockedFrames = 0;
    for (f32 travelled = 0.0f; travelled < 20.0f - before; travelled += 15.0f * dt) {
        Vector3d p = at;
        Vector3d_Scale(&p, &p, travelled);
        Vector3d_Add(&p, &p, &start);
        Object_SetTransform(kart, &p, &up, &at);
        Physics_CopyPose(kart->body);
        Camera_Update(camera, dt);
        if (!camera->chase.blocked) continue;
        ++blockedFrames;
        // The ray stops on the banner, and the camera waits on the look
        // point's side of it, never behind the banner it would look through.
        EXPECT_NEAR(Along(camera->chase.hit, banner, at), 0.0f, 0.3f);
        EXPECT_GT(Along(camera->chase.position, banner, at), 0.0f);
    }
    EXPECT_GT(blockedFrames, 0u);
    EXPECT_GT(CollisionGeometryQueryCount(), queries);
}

INSTANTIATE_TEST_SUITE_P(SampleTracks, GantryCameraTest, testing::Values("Canyon", "Meadow"));

}  // namespace

namespace {

class GantryViewTest : public SightsViewTest {};

// Seen from 30 units before it at a chase camera's height: the road runs on
// under the gantry, whose grey posts stand beyond the walls on either side;
// the beam joins their tops, and under it hangs the banner of black and
// white squares, four rows of them, high above the road.
TEST_F(GantryViewTest, TheGantrySpansTheLastStraight) {
    StartOn("Meadow");
    const std::vector<GameObject*> gantries = Objects("Gantry");
    ASSERT_EQ(gantries.size(), 1u);
    Vector3d post, up, across;
    Object_GetTransform(gantries[0], &post, &up, &across);
    Vector3d road;
    Object_GetTransform(Players_GetRecord(0)->kart, nullptr, nullptr, &road);
    const Vector3d middle = {post.x + across.x * 17.0f, post.y + 4.0f, post.z + across.z * 17.0f};
    const Vector3d from = {middle.x - road.x * 30.0f, post.y + 4.5f, middle.z - road.z * 30.0f};
    EXPECT_TRUE(MatchesGoldenImage("gantry", LookAt(from, middle)));
}

}  // namespace
