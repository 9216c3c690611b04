// Meadow's trackside objects: the windmill in the infield, whose sails, a
// composite body of one part per layer of their old-format object, turn on
// the motor of their hinge and whose footing is an unseen block scaled by
// its node to the tower's size; the karts parked in the paddock, each
// shown at the level of detail its distance from the view calls for; and
// in the night race the street lamps' pools of light on the road.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/assets/lwobject.h"
#include "engine/objects/framenode.h"
#include "engine/objects/gameobject.h"
#include "engine/objects/hinge.h"
#include "engine/physics/physicsbody.h"
#include "engine/physics/physicsray.h"
#include "game/race/players.h"
#include "game/race/racingline.h"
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

class NightViewTest : public SightsViewTest {
protected:
    // The view drawn twice: what a view first shows joins the world of the
    // lights as it is drawn, and is lit from the next frame on.
    std::vector<u32> Seen(const Vector3d& from, const Vector3d& at) {
        LookAt(from, at);
        return LookAt(from, at);
    }
    // The brightness of the road round `p` seen from 9 units above it: the
    // sum of the colour channels over the middle ninth of the frame.
    u64 RoadBrightness(const Vector3d& p, const Vector3d& along) {
        const Vector3d from = {p.x - along.x * 3.0f, p.y + 9.0f, p.z - along.z * 3.0f};
        const std::vector<u32> frame = Seen(from, p);
        u64 sum = 0;
        for (u32 y = kHeight / 3; y < kHeight * 2 / 3; ++y)
            for (u32 x = kWidth / 3; x < kWidth * 2 / 3; ++x) {
                const u32 pixel = frame[y * kWidth + x];
                sum += ((pixel >> 16) & 0xFF) + ((pixel >> 8) & 0xFF) + (pixel & 0xFF);
            }
        return sum;
    }
    static constexpr u32 kWidth = 640, kHeight = 480;
};

// A night race on the track configuration the parameter names.
class NightLampsViewTest : public NightViewTest, public ::testing::WithParamInterface<const char*> {
protected:
    void SetUp() override {
        SightsViewTest::SetUp();
        StartOn(GetParam());
    }
};

class MeadowNightViewTest : public NightViewTest {
protected:
    void SetUp() override {
        SightsViewTest::SetUp();
        StartOn("Tracks\\Meadow\\MeadowNight.cfg");
    }
};

INSTANTIATE_TEST_SUITE_P(MeadowAndCanyon, NightLampsViewTest,
                         ::testing::Values("Tracks\\Meadow\\MeadowNight.cfg", "Tracks\\Canyon\\CanyonNight.cfg"));

// Each street lamp's arm reaches over the road: the road under it, seen
// from above, is lit by its light more than twice as brightly as the same
// side of the road out of every lamp's reach further round the lap, where
// only the moon and the night's ambient light fall; on Canyon too, where
// the beacons' lights share the eight that light the track.
TEST_P(NightLampsViewTest, TheRoadUnderALampIsLitBrighterThanBetweenLamps) {
    const std::vector<GameObject*> lamps = Objects("Lamp");
    ASSERT_FALSE(lamps.empty());
    const auto nearestLamp = [&](const Vector3d& p) {
        f32 nearest = 1e9f;
        for (GameObject* lamp : lamps) {
            const Vector3d q = PositionOf(lamp);
            nearest = std::fmin(nearest, std::hypot(q.x - p.x, q.z - p.z));
        }
        return nearest;
    };
    for (GameObject* lamp : lamps) {
        Vector3d pole, up, at;
        Object_GetTransform(lamp, &pole, &up, &at);
        // Under the lamp's head, a little into the road from its edge.
        const Vector3d under = {pole.x + at.x * 5.0f, pole.y, pole.z + at.z * 5.0f};
        const RacingLineWaypoint* here = RacingLine_FindNearest(&under);
        ASSERT_NE(here, nullptr);
        const Vector3d& centre = here->position;
        const Vector3d across = {under.x - centre.x, 0.0f, under.z - centre.z};
        // The same place across the road at the first waypoint on that is
        // 50 units from every lamp, turned with the road.
        const RacingLineWaypoint* away = here;
        for (u32 step = 0; step < RacingLine_GetCount() && nearestLamp(away->position) < 50.0f; ++step)
            away = RacingLine_Next(away);
        ASSERT_GE(nearestLamp(away->position), 50.0f);
        const Vector3d& d0 = here->direction;
        const Vector3d& d1 = away->direction;
        const f32 cosine = d0.x * d1.x + d0.z * d1.z, sine = d0.x * d1.z - d0.z * d1.x;
        const Vector3d between = {away->position.x + across.x * cosine - across.z * sine, away->position.y,
                                  away->position.z + across.x * sine + across.z * cosine};
        const u64 lit = RoadBrightness(under, d0), dark = RoadBrightness(between, d1);
        EXPECT_GT(lit, dark * 2) << "lamp at " << pole.x << ", " << pole.z << ": " << lit << " against " << dark;
    }
}

// Meadow's start at night, seen from high over the road behind the kart on
// the grid: beyond the chequered line a pair of street lamps stands either
// side of the road, and one more on the left further on. Under the left
// lamp of the pair (a point light) a warm pool of light lies on the road,
// brightest on its side and fading across the road, and lights its kerb
// and the green verge round its foot; under the right one (a spot light
// shining down) a fainter pool lies on the road's right side; the lamp
// further on lights its kerb and the road's left edge there. Between the
// line and the kart, out of the lamps' reach, the road is the dark
// blue-grey of the moonlight.
TEST_F(MeadowNightViewTest, PoolsOfLightLieOnTheRoadUnderTheLamps) {
    Vector3d kart, up, at;
    Object_GetTransform(Players_GetRecord(0)->kart, &kart, &up, &at);
    const Vector3d from = {kart.x - at.x * 16.0f, kart.y + 14.0f, kart.z - at.z * 16.0f};
    const Vector3d ahead = {kart.x + at.x * 30.0f, kart.y, kart.z + at.z * 30.0f};
    EXPECT_TRUE(MatchesGoldenImage("lamps_night", Seen(from, ahead)));
}


}  // namespace
