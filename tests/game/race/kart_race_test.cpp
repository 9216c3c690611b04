#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>

#include "engine/assets/lwobject.h"
#include "engine/physics/bodymodel.h"
#include "engine/physics/physicsbody.h"
#include "engine/physics/physicsray.h"
#include "engine/physics/physicsstep.h"
#include "engine/physics/physicsworld.h"
#include "game/frontend/gamestate.h"
#include "game/frontend/racesetup.h"
#include "game/race/kart/truck.h"
#include "game/race/kart/truckorder.h"
#include "game/race/players.h"
#include "game/race/racingline.h"
#include "game/race/truckmain.h"
#include "race_world_fixture.h"
#include "tools/cfbc/compile.h"

namespace {

// A sample track's level on a physics world with the track's road, walls
// and ground as one fixed body, and four computer-driven racers in karts of
// the race set-up's vehicle configuration.
class KartRaceTest : public RaceWorldTest {
protected:
    void StartRace(const std::string& track) {
        StartSampleTrack(track, 4, true);
        ASSERT_EQ(Players_GetCount(), 4u);
    }
    static GameObject* Kart(u32 i) { return Players_GetRecord(i)->kart; }
};

TEST_F(KartRaceTest, RacersOfASampleTrackGetTheirKarts) {
    StartRace("Meadow");
    for (u32 i = 0; i < 4; ++i) {
        const PlayerRecord* r = Players_GetRecord(i);
        ASSERT_EQ(Truck_IsTruck(r->kart), 1u) << i;
        Vector3d p;
        Truck_GetPosition(r->kart, &p);
        EXPECT_NEAR(p.x, r->startPosition.x, 1e-3f) << i;
        EXPECT_NEAR(p.z, r->startPosition.z, 1e-3f) << i;
        EXPECT_EQ(Truck_GetWaypointCounter(r->kart), 1u);
        EXPECT_EQ(Truck_IsFinished(r->kart), 0u);
        EXPECT_STREQ(Truck_GetVehicleName(r->kart), "Comet");
    }
}

// Four computer karts race three laps of a sample track: all finish, none
// goes 20 seconds without passing a waypoint (a stuck kart is put back a
// waypoint behind after three, one thrown off the road after half a second),
// and the finishing order holds all four.
class KartRaceTrackTest : public KartRaceTest, public testing::WithParamInterface<const char*> {};

TEST_P(KartRaceTrackTest, ComputerKartsFinishThreeLaps) {
    StartRace(GetParam());
    for (u32 i = 0; i < 4; ++i) Truck_Reset(Kart(i));
    const f32 dt = 0.02f;
    Game_SetFrameTime(dt);
    u32 lastCounter[4] = {1, 1, 1, 1};
    f32 sinceProgress[4] = {}, worst = 0.0f;
    u32 finished = 0, frames = 0;
    for (; frames < 50 * 400 && finished < 4; ++frames) {
        Players_Update();
        Physics_StepWorld(world, dt);
        finished = 0;
        for (u32 i = 0; i < 4; ++i) {
            finished += Truck_IsFinished(Kart(i));
            const u32 counter = Truck_GetWaypointCounter(Kart(i));
            sinceProgress[i] = counter != lastCounter[i] ? 0.0f : sinceProgress[i] + dt;
            lastCounter[i] = counter;
            if (!Truck_IsFinished(Kart(i))) worst = std::max(worst, sinceProgress[i]);
        }
    }
    EXPECT_EQ(finished, 4u) << "after " << static_cast<f32>(frames) * dt << " s";
    EXPECT_LT(worst, 20.0f) << "a kart went that long without passing a waypoint";
    for (u32 place = 0; place < 4; ++place) EXPECT_GE(Truck_GetFinisher(place), 0) << place;
}

INSTANTIATE_TEST_SUITE_P(SampleTracks, KartRaceTrackTest, testing::Values("Meadow", "Canyon", "Crossway", "Glacier"));

}  // namespace
