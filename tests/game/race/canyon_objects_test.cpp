#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ostream>

#include "engine/objects/animpath.h"
#include "engine/objects/gameobject.h"
#include "engine/objects/hinge.h"
#include "engine/physics/physicsbody.h"
#include "engine/physics/physicsstep.h"
#include "game/frontend/gamestate.h"
#include "game/race/players.h"
#include "game/race/truckmain.h"
#include "race_world_fixture.h"

namespace {

constexpr f32 kPi = 3.14159265f;

// The moving objects of the Canyon track in its race: the gate hung on its
// hinge beside the back straight and the delivery cart on its route.
class CanyonObjectsTest : public RaceWorldTest {
protected:
    void SetUp() override {
        RaceWorldTest::SetUp();
        StartSampleTrack("Canyon", 1, false, {"Gate", "GateHinge", "Cart"});
        gate = SceneObject("Gate");
        cart = SceneObject("Cart");
        ASSERT_NE(gate, nullptr);
        ASSERT_NE(cart, nullptr);
    }
    static GameObject* Kart() { return Players_GetRecord(0)->kart; }
    static f32 HeadingOf(GameObject* object) {
        Vector3d at;
        Object_GetTransform(object, nullptr, nullptr, &at);
        return std::atan2(at.x, at.z);
    }
    GameObject* gate = nullptr;
    GameObject* cart = nullptr;
};

// Where a kart starts its run at the closed gate: how far along the gate
// from its hinged edge and how far in front of its face.
struct GateRun {
    f32 along;
    f32 before;
};

void PrintTo(const GateRun& run, std::ostream* out) { *out << run.along << " along, " << run.before << " before"; }

class CanyonGateTest : public CanyonObjectsTest, public testing::WithParamInterface<GateRun> {};

// A kart rolling off the road at 10 units a second into the closed gate
// pushes it open: the gate turns about its hinged edge, which stays where it
// stands, out to the quarter turn of its hinge and no further, and lets the
// kart through. The runs meet the gate's rails at different heights of the
// kart's bounce, so some wheels come down on a rail.
TEST_P(CanyonGateTest, AKartPushesTheGateOpenOnItsHinge) {
    const GateRun run = GetParam();
    GameObject* hinge = SceneObject("GateHinge");
    ASSERT_NE(hinge, nullptr);
    ASSERT_TRUE(Hinge_IsHinge(hinge));
    Vector3d edge, up, at;
    Object_GetTransform(gate, &edge, &up, &at);
    // The gate runs along its x axis from the hinge, its face toward the road.
    const Vector3d along = {up.y * at.z - up.z * at.y, up.z * at.x - up.x * at.z, up.x * at.y - up.y * at.x};
    const Vector3d start = {edge.x + along.x * run.along + at.x * run.before, edge.y + 0.8f,
                            edge.z + along.z * run.along + at.z * run.before};
    const Vector3d away = {-at.x, 0.0f, -at.z};
    const Vector3d vertical = {0.0f, 1.0f, 0.0f};
    Object_SetTransform(Kart(), &start, &vertical, &away);
    const f32 velocity[3] = {away.x * 10.0f, 0.0f, away.z * 10.0f};
    Physics_SetLinearVelocity(Kart()->body, velocity);
    Physics_SetActive(Kart()->body, true);
    Physics_CopyPose(Kart()->body);

    const f32 closed = HeadingOf(gate);
    f32 widest = 0.0f, drift = 0.0f;
    for (int frame = 0; frame < 75; ++frame) {
        RaceFrames(0.02f);
        widest = std::max(widest, std::fabs(HeadingOf(gate) - closed));
        const Vector3d p = PositionOf(gate);
        drift = std::max(drift, std::hypot(p.x - edge.x, p.z - edge.z));
    }
    EXPECT_GT(widest, kPi / 2 - 0.15f);
    EXPECT_LT(widest, kPi / 2 + 0.2f);
    EXPECT_LT(drift, 0.2f);
    // The kart is past the gate's line.
    const Vector3d k = PositionOf(Kart());
    EXPECT_LT((k.x - edge.x) * at.x + (k.z - edge.z) * at.z, 0.0f);
}

INSTANTIATE_TEST_SUITE_P(Runs, CanyonGateTest,
                         testing::Values(GateRun{2.0f, 6.0f}, GateRun{2.5f, 6.0f}, GateRun{3.0f, 6.0f}, GateRun{2.5f, 5.0f},
                                         GateRun{2.5f, 7.0f}));

// The cart drives its route from the race's start, on its own.
TEST_F(CanyonObjectsTest, TheCartDrivesItsRoute) {
    const Vector3d from = PositionOf(cart);
    RaceFrames(2.0f);
    const Vector3d to = PositionOf(cart);
    EXPECT_GT(std::hypot(to.x - from.x, to.z - from.z), 8.0f);
}

}  // namespace
