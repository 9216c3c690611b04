// The start gantry of the sample tracks meets the chase camera's wall test:
// a kart driving down the start straight under it has its camera's ray
// stopped by the banner, and the camera asks the banner's drawn model
// through the collision plug-in's tree.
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

// The kart goes from its place on the grid down the straight at 15 units a
// second, under the gantry over the start line and 20 units on. Only the
// kart is moved: the chase camera follows it as in the race, its ray cast
// every quarter second while clear and every frame while blocked.
TEST_P(GantryCameraTest, TheChaseCameraMeetsTheBannerOverTheStartLine) {
    StartOn(GetParam().c_str());
    const std::vector<GameObject*> gantries = Objects("Gantry");
    ASSERT_EQ(gantries.size(), 1u);
    GameObject* gantry = gantries[0];
    PlayerRecord* record = Players_GetRecord(0);
    ASSERT_NE(record, nullptr);
    ASSERT_NE(record->camera, nullptr);
    GameObject* kart = record->kart;
    Vector3d start, up, at;
    Object_GetTransform(kart, &start, &up, &at);
    const Vector3d banner = PositionOf(gantry);  // the banner's plane passes through it
    const f32 before = Along(start, banner, at);
    ASSERT_LT(before, 0.0f);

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
