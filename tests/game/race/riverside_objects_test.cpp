#include <gtest/gtest.h>

#include <cmath>

#include "engine/objects/framenode.h"
#include "engine/objects/gameobject.h"
#include "engine/physics/physicsbody.h"
#include "engine/physics/physicsstep.h"
#include "game/frontend/gamestate.h"
#include "game/race/kart/truck.h"
#include "game/race/missions.h"
#include "game/race/players.h"
#include "game/race/truckmain.h"
#include "game/race/world/hitmode.h"
#include "race_world_fixture.h"

namespace {

// Riverside's points in the road where lost karts are put back, and the
// balloon on its route over the town, in the track's race.
class RiversideObjectsTest : public RaceWorldTest {
protected:
    void SetUp() override {
        RaceWorldTest::SetUp();
        StartSampleTrack("Riverside", 1, true, {"Respawn", "Balloon"});
    }
    static GameObject* Kart() { return Players_GetRecord(0)->kart; }
};

// A kart fallen below the world is put on the nearest point, upright and
// facing the way the karts drive there.
TEST_F(RiversideObjectsTest, ALostKartIsPutOnTheNearestPointInTheRoad) {
    ASSERT_EQ(Missions_GetRespawnCount(), 8u);
    GameObject* nearest = nullptr;
    const Vector3d lost = {-160.0f, -300.0f, 30.0f};  // under the left-hand bend
    f32 best = 0.0f;
    for (u32 i = 0; i < Missions_GetRespawnCount(); ++i) {
        GameObject* point = Missions_GetRespawn(i);
        const Vector3d at = PositionOf(point);
        const f32 d = (at.x - lost.x) * (at.x - lost.x) + (at.z - lost.z) * (at.z - lost.z);
        if (nearest == nullptr || d < best) {
            nearest = point;
            best = d;
        }
    }
    GameObject* kart = Kart();
    const Vector3d up = {0.0f, 1.0f, 0.0f}, ahead = {0.0f, 0.0f, 1.0f};
    Object_SetTransform(kart, &lost, &up, &ahead);
    Physics_ZeroVelocities(kart->body, 0);
    Physics_CopyPose(kart->body);
    RaceFrames(0.1f);
    Vector3d p, kartAt, kartUp, pointAt, pointUp;
    Truck_GetPosition(kart, &p);
    const Vector3d point = PositionOf(nearest);
    EXPECT_NEAR(p.x, point.x, 0.5f);
    EXPECT_NEAR(p.z, point.z, 0.5f);
    EXPECT_NEAR(p.y, point.y + 1.0f, 0.6f);
    FrameNode_GetWorldAxes(kart->frame, &kartAt, &kartUp);
    FrameNode_GetWorldAxes(nearest->frame, &pointAt, &pointUp);
    EXPECT_GT(kartAt.x * pointAt.x + kartAt.z * pointAt.z, 0.98f);
    EXPECT_GT(kartUp.y, 0.98f);
}

// The balloon starts a quarter of the way round its route, over the top of
// the town, drifts on high above the roofs, and is back there when the
// race starts again.
TEST_F(RiversideObjectsTest, TheBalloonDriftsOnItsRouteAndStartsAgainWithTheRace) {
    GameObject* balloon = SceneObject("Balloon");
    ASSERT_NE(balloon, nullptr);
    RaceFrames(0.02f);  // shown at its place, it takes to its route on its first update
    const Vector3d start = PositionOf(balloon);
    EXPECT_NEAR(start.x, 0.0f, 0.5f);
    EXPECT_NEAR(start.y, 34.0f, 0.5f);
    EXPECT_NEAR(start.z, 60.0f, 0.5f);
    RaceFrames(10.0f, 0.05f);
    const Vector3d later = PositionOf(balloon);
    EXPECT_LT(later.x, start.x - 10.0f);  // on towards the left of the town
    EXPECT_GT(later.y, 25.0f);
    HitMode_RaiseEvent(HITMODE_EVENT_RESET);
    RaceFrames(0.2f, 0.05f);
    const Vector3d again = PositionOf(balloon);
    EXPECT_NEAR(again.x, start.x, 1.0f);
    EXPECT_NEAR(again.z, start.z, 1.0f);
}

}  // namespace
