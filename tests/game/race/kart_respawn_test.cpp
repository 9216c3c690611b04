// A lost kart is put back on the track by its own update: fallen below the
// world, thrown into the air, or stuck.
#include <gtest/gtest.h>

#include <string>

#include "game/frontend/gamestate.h"
#include "game/race/kart/truck.h"
#include "engine/physics/vehicle.h"
#include "game/race/kart/truckdata.h"
#include "game/race/kart/truckground.h"
#include "game/race/world/scenery.h"
#include "game/race/missions.h"
#include "weapons_fixture.h"

namespace {

constexpr f32 kFrame = 1.0f / 30.0f;

// A computer kart on the flat floor with a square racing line of side 60
// from the origin; it has passed waypoint 0 on its start place there.
class KartRespawnTest : public WeaponsTest {
protected:
    void Start(const std::vector<Marker>& extra = {}) {
        std::vector<Marker> nodes = {{"__Waypoint0_10", 0, 0.5f, 0},
                                     {"__Waypoint1_10", 0, 0.5f, 60},
                                     {"__Waypoint2_10", 60, 0.5f, 60},
                                     {"__Waypoint3_10", 60, 0.5f, 0}};
        nodes.insert(nodes.end(), extra.begin(), extra.end());
        StartRace(1, nodes);
        Run(kFrame);  // its driver moves on past waypoint 0
        ASSERT_EQ(Truck_GetWaypointCounter(Kart(0)), 1u);
    }
    static Vector3d Where() {
        Vector3d p;
        Truck_GetPosition(Kart(0), &p);
        return p;
    }
    // Set down beside the point (within the reset radius), on the floor.
    static void ExpectSetDownAt(f32 x, f32 z, const std::string& why) {
        const Vector3d p = Where();
        const f32 radius = GameData_GetVehicleResetRadius() + 0.05f;  // and a frame of settling
        EXPECT_NEAR(p.x, x, radius) << why;
        EXPECT_NEAR(p.z, z, radius) << why;
        EXPECT_NEAR(p.y, 1.0f, 0.5f) << why << ": one above the floor";
    }
};

// Below the world: a computer's kart is put back on the waypoint it heads
// for, on the next frame.
TEST_F(KartRespawnTest, AKartBelowTheWorldIsPutBackAtOnce) {
    Start();
    PlaceKart(0, {30.0f, -350.0f, 30.0f});
    Run(kFrame);
    ExpectSetDownAt(0.0f, 60.0f, "below the world");
}

// Dropped from 60 units, the ray under the kart (50 units long) finds
// nothing for over half a second: it fades out for a quarter second and is
// set down, long before it would have landed.
TEST_F(KartRespawnTest, AKartHighOverNothingIsPutBack) {
    Start();
    PlaceKart(0, {5.0f, 60.0f, 30.0f});
    Run(0.5f);
    EXPECT_GT(Where().y, 50.0f) << "still falling";
    Run(0.4f);
    ExpectSetDownAt(0.0f, 60.0f, "after 0.75 s over nothing");
}

// A long jump over the road: two seconds in the air with no wheel down, the
// ground always under the ray; the kart lands where it falls.
TEST_F(KartRespawnTest, ALongJumpOverTheRoadLandsWhereItFalls) {
    Start();
    PlaceKart(0, {5.0f, 20.0f, 30.0f});
    Run(2.5f);
    const Vector3d p = Where();
    EXPECT_NEAR(p.x, 5.0f, 2.0f);
    EXPECT_NEAR(p.z, 30.0f, 2.0f);
    EXPECT_LT(p.y, 2.0f) << "landed";
}

// Ground out of bounds counts as no ground: half a second on it, a quarter
// second's fade, and the kart is back on the line, at the waypoint nearest
// it (the last corner's, where it lies on the line's last side) whatever
// waypoint its count of those passed heads for (the first corner's).
TEST_F(KartRespawnTest, AKartOutOfBoundsIsPutBackAtTheNearestWaypoint) {
    Start({AddGroundPad(50.0f, 20.0f, 70.0f, 40.0f, GROUND_OUT_OF_BOUNDS)});
    PlaceKart(0, {60.0f, 0.6f, 30.0f}, {0.0f, 0.0f, -1.0f});
    Run(0.5f);
    EXPECT_NEAR(Where().z, 30.0f, 0.5f) << "not yet";
    EXPECT_EQ(Truck_GetWaypointCounter(Kart(0)), 1u);
    EXPECT_EQ(Truck_GetCurrentWaypoint(Kart(0)), 3u);
    Run(0.4f);
    ExpectSetDownAt(60.0f, 0.0f, "out of bounds");
}

// A line that runs out along z = 0 and back along z = 12 passes close to
// itself: a kart out of bounds beside the way back, at the start of its
// lap, is put back where its lap has reached, not on the way back nearest
// it, where it would never count a waypoint again.
TEST_F(KartRespawnTest, AKartBesideALaterStretchIsPutBackWhereItsLapHasReached) {
    std::vector<Marker> nodes;
    for (u32 i = 0; i < 20; ++i) {
        nodes.push_back({"__Waypoint" + std::to_string(i) + "_10", 10.0f * static_cast<f32>(i), 0.5f, 0.0f});
        nodes.push_back({"__Waypoint" + std::to_string(39 - i) + "_10", 10.0f * static_cast<f32>(i), 0.5f, 12.0f});
    }
    nodes.push_back(AddGroundPad(85.0f, 8.0f, 105.0f, 16.0f, GROUND_OUT_OF_BOUNDS));
    StartRace(1, nodes);
    Run(kFrame);
    ASSERT_EQ(Truck_GetWaypointCounter(Kart(0)), 1u);
    PlaceKart(0, {95.0f, 0.6f, 12.0f}, {-1.0f, 0.0f, 0.0f});
    Run(kFrame);
    const u32 counted = Truck_GetWaypointCounter(Kart(0));
    EXPECT_LT(counted, 20u) << "its lap is still on the way out";
    EXPECT_EQ(Truck_GetCurrentWaypoint(Kart(0)), counted) << "the waypoint counted next, not the nearest (30)";
    Run(0.8f);
    const f32 radius = GameData_GetVehicleResetRadius() + 0.05f;
    EXPECT_NEAR(Where().z, 0.0f, radius) << "set down on the way out";
    EXPECT_NEAR(Where().y, 1.0f, 0.5f);
}

// Off the road the grip of the ground sets the top speed: half of it on a
// slow patch without a grip of its own; back on the road, all of it.
TEST_F(KartRespawnTest, SlowGroundHalvesTheTopSpeed) {
    Start({AddGroundPad(20.0f, 20.0f, 40.0f, 40.0f, GROUND_SLOW)});
    PlaceKart(0, {30.0f, 0.6f, 30.0f});
    Run(0.2f);
    const f32 full = Vehicle_GetAbsoluteMaxSpeed(Truck_GetVehicle(Kart(0)));
    ASSERT_GT(full, 0.0f);
    EXPECT_FLOAT_EQ(Truck_GetTopSpeed(Kart(0)), 0.5f * full);
    EXPECT_EQ(Truck_GetData(Kart(0))->groundKind, u32{GROUND_SLOW});
    PlaceKart(0, {-30.0f, 0.6f, 30.0f});
    Run(0.2f);
    EXPECT_FLOAT_EQ(Truck_GetTopSpeed(Kart(0)), full);
}

// Driving into a wall across its way, the kart stands still: three seconds
// after it last moved at 10 or faster it is put back.
TEST_F(KartRespawnTest, AKartStuckAtAWallIsPutBackAfterThreeSeconds) {
    Start();
    AddWall(24.0f);
    PlaceKart(0, {0.0f, 0.6f, 21.0f});
    f32 t = 0.0f, lastMoving = 0.0f;
    while (t < 6.0f && Where().z < 40.0f) {
        if (Truck_GetData(Kart(0))->speed >= 10.0f) lastMoving = t;
        Run(kFrame);
        t += kFrame;
    }
    EXPECT_NEAR(t - lastMoving, 3.0f, 2.5f * kFrame);
    ExpectSetDownAt(0.0f, 60.0f, "stuck for three seconds");
}

// A level with respawn points puts a lost kart on the nearest of them
// instead of the racing line.
TEST_F(KartRespawnTest, RespawnPointsTakeTheKartBeforeTheLine) {
    Describe("respawn", "        Constructor = Trigger_Constructor\n        Destructor = Trigger_Destructor\n"
                        "        Update = Trigger_Update\n        StringVal0 = RESPAWN\n");
    Start({{"respawn", 50.0f, 1.0f, 20.0f}, {"respawn", -80.0f, 1.0f, 90.0f}});
    ASSERT_EQ(Missions_GetRespawnCount(), 2u);
    PlaceKart(0, {30.0f, -350.0f, 30.0f});
    Run(kFrame);
    const Vector3d p = Where();
    EXPECT_NEAR(p.x, 50.0f, 1e-2f);
    EXPECT_NEAR(p.z, 20.0f, 1e-2f);
    EXPECT_NEAR(p.y, 1.0f, 0.5f);
}

// A kart flung higher than 1000 units is set down upright 5 units above
// the course under it; one at 900 is left to fall.
TEST_F(KartRespawnTest, AKartFlungAboveTheCourseIsSetDownOverIt) {
    Start();
    PlaceKart(0, {5.0f, 900.0f, 30.0f});
    Truck_KeepAboveGround(Kart(0));
    EXPECT_EQ(Where().y, 900.0f);
    const Vector3d tilted = {0.6f, 0.0f, 0.8f};
    PlaceKart(0, {5.0f, 1200.0f, 30.0f}, tilted);
    Truck_KeepAboveGround(Kart(0));
    const Vector3d p = Where();
    EXPECT_NEAR(p.x, 5.0f, 1e-3f);
    EXPECT_NEAR(p.z, 30.0f, 1e-3f);
    EXPECT_NEAR(p.y, 5.0f, 0.05f) << "5 above the floor";
}

// The water level keeps within 0..1.
TEST_F(KartRespawnTest, TheWaterLevelIsClamped) {
    Start();
    const struct {
        f32 set, kept;
    } cases[] = {{1.5f, 1.0f}, {-1.0f, 0.0f}, {0.25f, 0.25f}};
    for (const auto& c : cases) {
        Truck_SetWater(Kart(0), c.set);
        EXPECT_EQ(Truck_GetWater(Kart(0)), c.kept) << c.set;
    }
}

}  // namespace
