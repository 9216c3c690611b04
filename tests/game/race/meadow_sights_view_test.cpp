// Meadow's trackside objects: the windmill in the infield, whose sails, a
// composite body of one part per layer of their old-format object, turn on
// the motor of their hinge and whose footing is an unseen block scaled by
// its node to the tower's size; and the karts parked in the paddock, each
// shown at the level of detail its distance from the view calls for.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/assets/lwobject.h"
#include "engine/objects/framenode.h"
#include "engine/objects/gameobject.h"
#include "engine/objects/hinge.h"
#include "engine/physics/physicsbody.h"
#include "engine/physics/physicsray.h"
#include "phdynamics/world/rigidbody.h"
#include "sights_fixture.h"

namespace {

class MeadowSightsViewTest : public SightsViewTest {
protected:
    void SetUp() override {
        SightsViewTest::SetUp();
        StartOn("Meadow");
    }
    static GameObject* Only(const char* name) {
        const std::vector<GameObject*> found = Objects(name);
        EXPECT_EQ(found.size(), 1u) << name;
        return found.empty() ? nullptr : found[0];
    }
    static f32 Dot(const Vector3d& a, const Vector3d& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
};

// The sails are an old-format object of five layers with a morph target
// (the sails furled); their body has a part for each layer (the hub and
// four sails), and the hinge's motor turns them about the hub at 0.8
// radians a second: two seconds later their up axis has turned 1.6
// radians about the hinge's axis, toward the road, while the hub stays
// where it hangs (the joint gives a little: within a tenth of a unit and
// a few degrees).
TEST_F(MeadowSightsViewTest, TheWindmillsSailsTurnOnTheirHingesMotor) {
    GameObject* sails = Only("WindmillSails");
    GameObject* hinge = Only("WindmillHinge");
    ASSERT_NE(sails, nullptr);
    ASSERT_NE(hinge, nullptr);
    ASSERT_TRUE(Hinge_IsHinge(hinge));
    ASSERT_NE(Object_GetUserData(hinge), nullptr) << "the hinge holds the sails";
    ASSERT_NE(sails->body, nullptr);
    LwoObject* object = LwoObject_Load("Models\\Windmill\\Sails.lwo", -1);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->version, 1u) << "the old format";
    EXPECT_EQ(LwoObject_GetMorphMapCount(object), 1u) << "the sails furled";
    LwoObject_Free(object);
    i32 layers = 0;
    for (i32 index = 0; LwoObject_HasLayer("Models\\Windmill\\Sails.lwo", layers, &index);) ++layers;
    EXPECT_EQ(layers, 5);
    EXPECT_EQ(sails->body->rigidBody->getPrimitiveCount(), layers);

    Vector3d hub, up, axis;
    Object_GetTransform(sails, &hub, &up, &axis);
    Run(2.0f, kFrame);
    Vector3d hubLater, upLater, axisLater;
    Object_GetTransform(sails, &hubLater, &upLater, &axisLater);
    EXPECT_NEAR(hubLater.x, hub.x, 0.1f);
    EXPECT_NEAR(hubLater.y, hub.y, 0.1f);
    EXPECT_NEAR(hubLater.z, hub.z, 0.1f);
    EXPECT_GT(Dot(axisLater, axis), 0.995f) << "they turn about the hinge's axis only";
    const Vector3d cross = {up.y * upLater.z - up.z * upLater.y, up.z * upLater.x - up.x * upLater.z,
                            up.x * upLater.y - up.y * upLater.x};
    const f32 turned = std::atan2(Dot(cross, axis), Dot(up, upLater));
    EXPECT_NEAR(turned, 1.6f, 0.2f);
}

// The footing is the unit cube scaled by its node to 3.4 by 6 by 3.4: a
// ray along the tower's foot meets its face 1.7 from the middle, one at
// 5.5 up still meets it, and one at 6.5 up passes over it.
TEST_F(MeadowSightsViewTest, TheWindmillsFootingIsTheUnitBlockScaledToTheTower) {
    GameObject* footing = Only("WindmillFooting");
    ASSERT_NE(footing, nullptr);
    ASSERT_NE(footing->body, nullptr);
    Vector3d p, up, at;
    Object_GetTransform(footing, &p, &up, &at);
    const struct {
        f32 height;
        bool hits;
    } cases[] = {{1.0f, true}, {5.5f, true}, {6.5f, false}};
    // Along the wall, which stands between the tower and the road.
    const Vector3d along = {at.z, 0.0f, -at.x};
    for (const auto& c : cases) {
        const f32 from[3] = {p.x + along.x * 10.0f, p.y + c.height, p.z + along.z * 10.0f};
        const f32 to[3] = {p.x - along.x * 10.0f, p.y + c.height, p.z - along.z * 10.0f};
        f32 hit[3], normal[3];
        const bool hits = Physics_PickRay(0, from, to, hit, normal) != nullptr;
        EXPECT_EQ(hits, c.hits) << c.height;
        if (!hits || !c.hits) continue;
        EXPECT_NEAR(std::hypot(hit[0] - p.x, hit[2] - p.z), 1.7f, 0.05f) << c.height;
    }
}

// Seen from the road ahead of the grid: beyond the kerb, the verge and the
// blue and white wall, the white tower tapering up to its dark cap, and in
// front of its top the four pale sails on their brown spars round the hub,
// turned aslant from where they started, against the sky.
TEST_F(MeadowSightsViewTest, TheWindmillStandsBehindTheWallWithItsSailsTurning) {
    GameObject* sails = Only("WindmillSails");
    ASSERT_NE(sails, nullptr);
    Run(1.0f, kFrame);
    Vector3d hub, up, at;
    Object_GetTransform(sails, &hub, &up, &at);
    const Vector3d from = {hub.x + at.x * 22.0f, hub.y - 5.0f, hub.z + at.z * 22.0f};
    const Vector3d middle = {hub.x, hub.y - 2.5f, hub.z};
    EXPECT_TRUE(MatchesGoldenImage("windmill", LookAt(from, middle)));
}

// Each parked kart has two lower levels of detail: a view 10 units away
// shows the kart's own scene, one 50 units away the first lower level and
// one 150 units away the second.
TEST_F(MeadowSightsViewTest, TheParkedKartsShowTheirLevelsOfDetailForTheView) {
    for (const char* name : {"ParkedSunny", "ParkedBlaze"}) {
        GameObject* kart = Only(name);
        ASSERT_NE(kart, nullptr);
        ASSERT_EQ(kart->lodCount, 2u) << name;
        const Vector3d p = PositionOf(kart);
        const struct {
            f32 away;
            FrameNode* shown;
        } cases[] = {{10.0f, kart->sceneFrame}, {50.0f, kart->lodFrames[0]}, {150.0f, kart->lodFrames[1]}};
        for (const auto& c : cases) {
            LookAt({p.x, p.y + 2.0f, p.z + c.away}, p);
            for (FrameNode* frame : {kart->sceneFrame, kart->lodFrames[0], kart->lodFrames[1]})
                EXPECT_EQ(FrameNode_GetParent(frame) == kart->frame, frame == c.shown) << name << " " << c.away;
        }
    }
}

// The paddock seen from high over the road, 38 units away: beyond the wall
// the two parked karts, the yellow Sunny and the red Blaze, at their first
// lower level of detail, plain blocks of their chassis, driver and wheels.
TEST_F(MeadowSightsViewTest, TheParkedKartsSeenFromAcrossTheRoad) {
    const Vector3d sunny = PositionOf(Only("ParkedSunny"));
    const Vector3d blaze = PositionOf(Only("ParkedBlaze"));
    const Vector3d middle = {(sunny.x + blaze.x) / 2, sunny.y + 0.5f, (sunny.z + blaze.z) / 2};
    Vector3d up, at;
    Object_GetTransform(Only("ParkedSunny"), nullptr, &up, &at);
    const Vector3d from = {middle.x + at.x * 34.0f, middle.y + 18.0f, middle.z + at.z * 34.0f};
    EXPECT_TRUE(MatchesGoldenImage("parked_karts", LookAt(from, middle)));
}

}  // namespace
