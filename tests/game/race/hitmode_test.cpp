#include "game/race/world/hitmode.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "engine/core/blockpool.h"
#include "engine/objects/framenode.h"
#include "engine/objects/gameobject.h"
#include "engine/scene/animinstance.h"
#include "game/race/players.h"
#include "game/race/truckmain.h"
#include "game/race/world/hitmode_internal.h"
#include "race_world_fixture.h"
#include "tools/cfbc/compile.h"

namespace {

class HitModeTest : public RaceWorldTest {
protected:
    // A body-less hit-mode object "name" with the keys.
    static void DescribeHitMode(const std::string& name, const std::string& keys) {
        Describe(name, "        VisualModel = NOVISUAL\n" + kHitModeKeys + keys);
    }
    // The animation set of the visual model "Tests\<name>": a ride, then a
    // stop, each a seat.
    static void WriteRiderAnimations(const std::string& name = "Rider") {
        WriteScene("Tests\\Ride.lws", {{"Seat", 0, 0, 0}});
        WriteScene("Tests\\Stop.lws", {{"Seat", 0, 0, 0}});
        WriteAnimationSet(name, "track Ride Tests\\Ride.lws\ntrack Stop Tests\\Stop.lws\n");
    }
    static void UpdateAll(f32 dt, u32 frames = 1) {
        for (u32 i = 0; i < frames; ++i) Object_UpdatePool(TruckMain_GetScenePool(), dt);
    }
};

TEST_F(HitModeTest, DistancesComeFromTheConfigurationSquaredExceptTheVerticalOne) {
    MakeFile("hm.cfg", "HitModeObject\n    objectClippedDist = 30\n    objectVerticalClippedDist = 17\n");
    std::string error;
    ASSERT_TRUE(Cfbc_Compile("hm.cfg", "Configs\\HitModeObject.cfg", ".", &error)) << error;
    StartRace({}, 0, true);
    const HitModeModule* m = HitMode_GetModule();
    ASSERT_NE(m, nullptr);
    EXPECT_FLOAT_EQ(m->clippedDistSq, 900.0f);
    EXPECT_FLOAT_EQ(m->verticalClippedDist, 17.0f);
    EXPECT_FLOAT_EQ(m->unclippedDistSq, 100.0f);  // missing: 10 units
    EXPECT_FLOAT_EQ(m->visualClipDistSq, 2500.0f);
}

// A rider follows the delivery cart's route while it plays its first
// animation; a hit moves it on to its second, and the route stops there.
TEST_F(HitModeTest, AnObjectOnItsRouteStopsWhenHit) {
    std::filesystem::copy_file(std::filesystem::path(ORX_SOURCE_DIR) / "data/Levels/Route/CarRoute.lws",
                               "Data/Levels/Route/CarRoute.lws", std::filesystem::copy_options::overwrite_existing);
    WriteRiderAnimations();
    Describe("Rider", "        VisualModel = Tests\\Rider\n" + kHitModeKeys +
                          "        StringVal0 = Scenery\n        StringVal1 = Rider\n"
                          "        StringVal6 = Levels\\Route\\CarRoute.lws\n        BoolVal11 = TRUE\n");
    StartRace({{"Rider", -8, 0, 0}}, 0, true);
    GameObject* rider = SceneObject("Rider");
    HitModeObject* r = HitMode_GetRecord(rider);
    ASSERT_NE(r, nullptr);
    ASSERT_NE(r->routeItem, nullptr);
    EXPECT_EQ(HitMode_GetType(rider), HitMode_Hash("Scenery"));
    EXPECT_TRUE(HitMode_TestState(rider, HITMODE_ACTIVE | HITMODE_SHOWN));

    // Along the route's first leg, at the route item.
    UpdateAll(0.05f, 40);
    const Vector3d moving = PositionOf(rider);
    Vector3d route;
    FrameNode_GetWorldPosition(r->routeItem, &route);
    EXPECT_GT(moving.x, -8.0f + 3.0f);
    EXPECT_NEAR(moving.x, route.x, 0.5f);
    EXPECT_EQ(AnimInstance_GetAnimation(rider->animation), 0);

    EXPECT_EQ(HitMode_Hit(rider, 0.0f, 1, 0), 1u);
    EXPECT_EQ(AnimInstance_GetAnimation(rider->animation), 1);
    UpdateAll(0.05f);
    const Vector3d stopped = PositionOf(rider);
    UpdateAll(0.05f, 60);
    EXPECT_FLOAT_EQ(PositionOf(rider).x, stopped.x);
    EXPECT_FLOAT_EQ(PositionOf(rider).z, stopped.z);
    EXPECT_TRUE(HitMode_TestState(rider, HITMODE_ACTIVE | HITMODE_SHOWN));
    // The latch holds: a second hit passes the tests but changes nothing.
    EXPECT_TRUE(HitMode_TestState(rider, HITMODE_LATCH));
    EXPECT_EQ(HitMode_Hit(rider, 0.0f, 1, 0), 1u);
    EXPECT_EQ(AnimInstance_GetAnimation(rider->animation), 1);

    // A restart puts him back at the route's start, waving and moving.
    HitMode_RaiseEvent(HITMODE_EVENT_RESET);
    UpdateAll(0.05f, 3);
    EXPECT_EQ(AnimInstance_GetAnimation(rider->animation), 0);
    EXPECT_LT(PositionOf(rider).x, stopped.x - 1.0f);
}

// A hit marks player slots 1..4 as the hitter; a higher slot (the demo's
// or the computer's karts) marks none, and the object's other state bits
// come out as they do for slot 1.
TEST_F(HitModeTest, OnlySlotsOneToFourMarkTheHitter) {
    const u32 slots[] = {1, 4, 5, 6, 7, 8};
    std::vector<Marker> markers;
    for (u32 slot : slots) {
        // On a hit it goes on to its second animation, whose hitter counts.
        const std::string name = "Hit" + std::to_string(slot);
        WriteRiderAnimations(name);
        Describe(name, "        VisualModel = Tests\\" + name + "\n" + kHitModeKeys +
                           "        U32Val0 = 2\n        BoolVal11 = TRUE\n");
        markers.push_back({name, 0.5f * static_cast<f32>(slot), 0, 0});
    }
    StartRace(markers, 0, true);
    UpdateAll(0.05f);  // the first animations start
    u32 others = 0;
    for (u32 slot : slots) {
        GameObject* object = SceneObject("Hit" + std::to_string(slot));
        ASSERT_EQ(HitMode_Hit(object, 0.0f, slot, 0), 1u) << slot;
        const u32 state = HitMode_GetRecord(object)->state;
        EXPECT_EQ(state & HITMODE_HITTERS, slot <= 4 ? u32{HITMODE_HITTER_SLOT1} << (slot - 1) : 0u) << slot;
        if (slot == 1) others = state & ~u32{HITMODE_HITTERS};
        EXPECT_EQ(state & ~u32{HITMODE_HITTERS}, others) << slot;
    }
}

TEST_F(HitModeTest, HitsThatDoNotCount) {
    DescribeHitMode("Strong", "        FPVal0 = 5\n");
    DescribeHitMode("Masked", "        S32Val0 = 2\n");
    DescribeHitMode("Sleeping", "        BoolVal0 = TRUE\n");
    DescribeHitMode("Plain", "");
    StartRace({{"Strong", 0, 0, 0}, {"Masked", 5, 0, 0}, {"Sleeping", 10, 0, 0}, {"Plain", 15, 0, 0}}, 0,
              true);
    struct Case {
        const char* name;
        f32 strength;
        u32 hitterBits;
        u32 counts;
    } cases[] = {
        {"Strong", 0.0f, 0, 0},    // karts pass strength 0
        {"Strong", 5.0f, 0, 1},
        {"Masked", 0.0f, 0, 0},    // karts pass no hitter bits
        {"Masked", 0.0f, 1, 0},
        {"Masked", 0.0f, 2, 1},    // S32Val 2 is bit 1
        {"Sleeping", 0.0f, 0, 0},  // not active
        {"Plain", 0.0f, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(HitMode_Hit(SceneObject(c.name), c.strength, 1, c.hitterBits), c.counts);
    }
    EXPECT_EQ(HitMode_Hit(nullptr, 0.0f, 1, 0), 0u);
}

// A switch sends its targets the "hit" message (which wakes a sleeping
// marker) and its "complete" message (which puts an active one away); each
// message is seen by every object once and then leaves the queue.
TEST_F(HitModeTest, MessagesSwitchTheTargetsAndLeaveAfterOnePass) {
    DescribeHitMode("Switch", "        StringVal1 = Switch\n        StringVal2 = Next\n        StringVal3 = Old\n"
                              "        BoolVal1 = TRUE\n        BoolVal22 = TRUE\n");
    DescribeHitMode("Next", "        StringVal1 = Next\n        BoolVal0 = TRUE\n");
    DescribeHitMode("Old", "        StringVal1 = Old\n");
    DescribeHitMode("Other", "        StringVal1 = Other\n");
    StartRace({{"Switch", 0, 0, 0}, {"Next", 5, 0, 0}, {"Old", 10, 0, 0}, {"Other", 15, 0, 0},
               {"Other", 20, 0, 0}},
              0, true);
    ASSERT_EQ(HitMode_GetObjectCount(), 5u);
    GameObject* next = SceneObject("Next");
    GameObject* old = SceneObject("Old");
    EXPECT_FALSE(HitMode_TestState(next, HITMODE_ACTIVE | HITMODE_SHOWN));
    EXPECT_TRUE(HitMode_TestState(old, HITMODE_SHOWN));
    EXPECT_TRUE(FrameNode_GetParent(next->frame) != nullptr);

    EXPECT_EQ(HitMode_Hit(SceneObject("Switch"), 0.0f, 2, 0), 1u);
    EXPECT_EQ(HitMode_GetMessageCount(), 2u);
    // The same message again is not queued twice.
    EXPECT_EQ(HitMode_PostMessage(HitMode_Hash("Old"), HITMODE_DONE, 1, 2), 0u);
    UpdateAll(0.02f);
    EXPECT_EQ(HitMode_GetMessageCount(), 0u);
    EXPECT_TRUE(HitMode_TestState(next, HITMODE_ACTIVE | HITMODE_SHOWN));
    EXPECT_FALSE(next->frame->flags & FRAMENODE_DISABLED);
    EXPECT_FALSE(HitMode_TestState(old, HITMODE_ACTIVE | HITMODE_SHOWN));
    EXPECT_TRUE(old->frame->flags & FRAMENODE_DISABLED);
}

// A raised event is collected during one pass over the objects and is the
// last cycle's event for the whole next pass; then it is gone.
TEST_F(HitModeTest, AnEventLastsOneFullPassOfTheObjects) {
    DescribeHitMode("Post", "        StringVal1 = Post\n");
    StartRace({{"Post", 0, 0, 0}, {"Post", 5, 0, 0}, {"Post", 10, 0, 0}}, 0, true);
    ASSERT_EQ(HitMode_GetObjectCount(), 3u);
    EXPECT_EQ(HitMode_GetEvents(), 0u);
    HitMode_RaiseEvent(HITMODE_EVENT_RESET);
    EXPECT_EQ(HitMode_GetEvents(), 0u) << "collected, not yet passed on";
    UpdateAll(0.02f);  // three updates: the pass ends
    EXPECT_EQ(HitMode_GetEvents(), HITMODE_EVENT_RESET);
    UpdateAll(0.02f);
    EXPECT_EQ(HitMode_GetEvents(), 0u);
}

// Objects without a body touch the karts (watchers) within their radius.
TEST_F(HitModeTest, ABodilessPointTouchesKartsWithinItsRadius) {
    DescribeHitMode("Stop", "        FPVal7 = 3\n");
    StartRace({{"Stop", 0, 0, 0}}, 0, true);
    static GameObject* touched = nullptr;
    GameObject* kart = Object_AllocRecord(TruckMain_GetDynamicPool());
    kart->frame = FrameNode_Create(Object_GetRootFrame());
    kart->collision = [](GameObject*, GameObject* other, u32) { touched = other; };
    HitMode_AddWatcher(kart);
    for (f32 x : {4.0f, 2.5f}) {
        touched = nullptr;
        const Vector3d at = {x, 0.0f, 0.0f};
        FrameNode_SetPosition(kart->frame, &at);
        UpdateAll(0.02f);
        EXPECT_EQ(touched, x < 3.0f ? SceneObject("Stop") : nullptr) << x;
    }
    FrameNode_Destroy(kart->frame);
    kart->frame = nullptr;
}

// A radius of 0 or below (or none given) is one unit: such a point touches a
// kart half a unit off and not one a unit and a half off, where a radius of
// 3 would.
TEST_F(HitModeTest, ARadiusOfZeroOrBelowTouchesWithinOneUnit) {
    const struct {
        const char* name;
        const char* keys;
        f32 x;  // where the point stands, far from the others
    } points[] = {{"Zero", "        FPVal7 = 0\n", 0.0f}, {"Below", "        FPVal7 = -2\n", 100.0f},
                  {"Unset", "", 200.0f}};
    std::vector<Marker> markers;
    for (const auto& p : points) {
        DescribeHitMode(p.name, p.keys);
        markers.push_back({p.name, p.x, 0, 0});
    }
    StartRace(markers, 0, true);
    static GameObject* touched = nullptr;
    GameObject* kart = Object_AllocRecord(TruckMain_GetDynamicPool());
    kart->frame = FrameNode_Create(Object_GetRootFrame());
    kart->collision = [](GameObject*, GameObject* other, u32) { touched = other; };
    HitMode_AddWatcher(kart);
    for (const auto& p : points) {
        for (f32 off : {1.5f, 0.5f}) {
            touched = nullptr;
            const Vector3d at = {p.x + off, 0.0f, 0.0f};
            FrameNode_SetPosition(kart->frame, &at);
            UpdateAll(0.02f);
            EXPECT_EQ(touched, off < 1.0f ? SceneObject(p.name) : nullptr) << p.name << " at " << off;
        }
    }
    FrameNode_Destroy(kart->frame);
    kart->frame = nullptr;
}

// The sample's road works on their own data: the sign takes no kart's knock
// (too weak) and the lamp none (not its kind of hitter); a kart knocks the
// barrier flat, and once it has sunk out of sight its lamp goes dark; eight
// seconds on it rises out of the road and then stands. A cone knocked over
// stays down and takes the barrier over with it (they are taped together).
TEST_F(HitModeTest, TheSampleRoadWorks) {
    const std::string source = std::string(ORX_SOURCE_DIR) + "/data/Tracks/Objects/";
    for (const char* name : {"WorksBarrier", "WorksLamp", "RoadCone", "WorksSign"}) {
        std::string error;
        ASSERT_TRUE(Cfbc_Compile(source + name + ".cfg", std::string("Tests\\") + name + ".cfg", ".", &error))
            << error;
    }
    WriteSampleAnimationSet("Models\\Roadworks\\WorksBarrierANIM");
    WriteSampleAnimationSet("Models\\Roadworks\\RoadConeANIM");
    StartRace({{"WorksBarrier", 0, 0, 0}, {"WorksLamp", 5, 0, 0}, {"RoadCone", 10, 0, 0}, {"WorksSign", 15, 0, 0}},
              0, true);
    GameObject* barrier = SceneObject("WorksBarrier");
    GameObject* lamp = SceneObject("WorksLamp");
    GameObject* cone = SceneObject("RoadCone");
    GameObject* sign = SceneObject("WorksSign");
    ASSERT_NE(barrier->animation, nullptr);
    ASSERT_NE(cone->animation, nullptr);
    const auto track = [](GameObject* object) { return AnimInstance_GetAnimation(object->animation); };
    UpdateAll(0.05f, 30);  // the barrier has risen at the start

    EXPECT_EQ(HitMode_Hit(sign, 0.0f, 1, 0), 0u);
    EXPECT_EQ(HitMode_Hit(lamp, 0.0f, 1, 0), 0u);

    ASSERT_EQ(HitMode_Hit(barrier, 0.0f, 1, 0), 1u);
    EXPECT_EQ(track(barrier), 2);  // knocked flat, its hitter marked
    EXPECT_TRUE(HitMode_TestState(barrier, HITMODE_HITTER_SLOT1 | HITMODE_MESSAGES_PENDING));
    UpdateAll(0.05f, 5);
    EXPECT_FALSE(HitMode_TestState(lamp, HITMODE_HIDDEN));  // not before the barrier is down
    f32 down = 0.25f;  // it lies, sinks and is put away at the knocked track's end
    while (HitMode_TestState(barrier, HITMODE_SHOWN) && down < 5.0f) {
        UpdateAll(0.05f);
        down += 0.05f;
    }
    EXPECT_NEAR(down, 1.5f, 0.1f);
    UpdateAll(0.05f);  // the lamp sees the barrier's message
    EXPECT_FALSE(HitMode_TestState(barrier, HITMODE_ACTIVE | HITMODE_SHOWN));
    EXPECT_TRUE(barrier->frame->flags & FRAMENODE_DISABLED);
    EXPECT_TRUE(HitMode_TestState(lamp, HITMODE_HIDDEN));
    EXPECT_TRUE(lamp->frame->flags & FRAMENODE_DISABLED);
    f32 away = 0.05f;
    while (!HitMode_TestState(barrier, HITMODE_ACTIVE) && away < 20.0f) {
        UpdateAll(0.1f);
        away += 0.1f;
    }
    EXPECT_NEAR(away, 8.0f, 0.15f);  // eight seconds on: it rises ...
    EXPECT_TRUE(HitMode_TestState(barrier, HITMODE_SHOWN));
    EXPECT_EQ(track(barrier), 0);
    UpdateAll(0.1f, 12);  // ... and stands
    EXPECT_EQ(track(barrier), 1);
    EXPECT_FALSE(barrier->frame->flags & FRAMENODE_DISABLED);
    EXPECT_TRUE(lamp->frame->flags & FRAMENODE_DISABLED);  // dark for good

    ASSERT_EQ(HitMode_Hit(cone, 0.0f, 2, 0), 1u);
    EXPECT_EQ(track(cone), 1);
    EXPECT_TRUE(HitMode_TestState(cone, HITMODE_HITTER_SLOT1 << 1));
    EXPECT_EQ(HitMode_Hit(cone, 0.0f, 1, 0), 1u);  // already down: no further
    EXPECT_EQ(track(cone), 1);
    UpdateAll(0.05f, 2);
    EXPECT_EQ(track(barrier), 2);
    UpdateAll(0.1f, 20);
    EXPECT_EQ(track(cone), 1);
    EXPECT_FALSE(cone->frame->flags & FRAMENODE_DISABLED);
}

// The sample's cones act only near player 1's camera: within 12 units, or
// within 40 when no more than 17 above or below it (and drawn last frame);
// out to 120 a cone that does not act is still drawn, and further off, or
// within 40 but too far above, it is not.
TEST_F(HitModeTest, TheSampleConesClipByTheirDistanceFromTheCamera) {
    const std::string source = std::string(ORX_SOURCE_DIR) + "/data/";
    std::string error;
    ASSERT_TRUE(Cfbc_Compile(source + "Tracks/Objects/RoadCone.cfg", "Tests\\RoadCone.cfg", ".", &error)) << error;
    ASSERT_TRUE(Cfbc_Compile(source + "Configs/HitModeObject.cfg", "Configs\\HitModeObject.cfg", ".", &error))
        << error;
    WriteSampleAnimationSet("Models\\Roadworks\\RoadConeANIM");
    struct Case {
        Vector3d at;  // the camera at the origin
        u32 acts;
        u32 drawn;
    } cases[] = {
        {{5, 0, 0}, 1, 1},      // near
        {{0, 20, -30}, 0, 0},   // within 40, but too far above
        {{80, 0, 0}, 0, 1},     // within sight
        {{0, 0, 150}, 0, 0},    // out of sight
    };
    std::vector<Marker> markers;
    for (const Case& c : cases) markers.push_back({"RoadCone", c.at.x, c.at.y, c.at.z});
    StartRace(markers, 1, false);
    PlayerRecord* record = Players_GetRecord(0);
    ASSERT_NE(record, nullptr);
    const Vector3d away = {500.0f, 0.0f, 500.0f};  // the kart touches none of them
    Object_SetTransform(record->kart, &away, nullptr, nullptr);
    FrameNode* camera = FrameNode_Create(Object_GetRootFrame());
    record->cameraFrame = camera;
    UpdateAll(0.05f, 2);
    struct Found {
        std::vector<GameObject*> cones;
    } found;
    BlockPool_Iterate(
        TruckMain_GetScenePool(),
        [](void* block, void* context) -> u32 {
            auto* object = static_cast<GameObject*>(block);
            if (HitMode_GetRecord(object)) static_cast<Found*>(context)->cones.push_back(object);
            return 0;
        },
        &found);
    ASSERT_EQ(found.cones.size(), std::size(cases));
    for (GameObject* cone : found.cones) {
        const Vector3d at = PositionOf(cone);
        const Case* c = std::find_if(std::begin(cases), std::end(cases), [&](const Case& k) {
            return std::fabs(k.at.x - at.x) < 0.1f && std::fabs(k.at.y - at.y) < 0.1f && std::fabs(k.at.z - at.z) < 0.1f;
        });
        ASSERT_NE(c, std::end(cases));
        SCOPED_TRACE(testing::Message() << at.x << " " << at.y << " " << at.z);
        EXPECT_EQ(!(cone->frame->flags & FRAMENODE_DISABLED), c->drawn != 0);
        EXPECT_EQ(HitMode_TestState(cone, HITMODE_CLIPPED), 1 - c->acts);
        EXPECT_EQ(HitMode_Hit(cone, 0.0f, 1, 0), c->acts);
    }
    record->cameraFrame = nullptr;
    FrameNode_Destroy(camera);
}

}  // namespace
