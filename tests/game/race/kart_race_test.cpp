#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "base/crand.h"
#include "engine/assets/lwobject.h"
#include "engine/objects/animpath.h"
#include "engine/physics/physicsbody.h"
#include "engine/physics/physicsray.h"
#include "engine/physics/physicsstep.h"
#include "engine/physics/physicsworld.h"
#include "engine/physics/vehicle.h"
#include "game/frontend/gamestate.h"
#include "game/frontend/racesetup.h"
#include "game/race/kart/truck.h"
#include "game/race/kart/truckdata.h"
#include "game/race/kart/truckground.h"
#include "game/race/kart/truckorder.h"
#include "game/race/players.h"
#include "game/race/racingline.h"
#include "game/race/truckmain.h"
#include "game/race/world/scenery.h"
#include "engine/objects/gameobject.h"
#include "race_physics.h"
#include "race_world_fixture.h"
#include "renderlib/plugin/random/random.h"
#include "tools/cfbc/compile.h"

namespace {

// A sample track's level on a physics world with the track's road, walls
// and ground as one fixed body and the ground beyond the walls as another,
// and four computer-driven racers in karts of the race set-up's vehicle
// configuration.
class KartRaceTest : public RaceWorldTest {
protected:
    void StartRace(const std::string& track, u32 karts = 4) {
        StartSampleTrack(track, karts, true);
        ASSERT_EQ(Players_GetCount(), karts);
    }
    static GameObject* Kart(u32 i) { return Player_GetKart(Players_GetRecord(i)); }
    // The top of what stands beside the road across from waypoint w, on the
    // side its lateral points to: the first point within 40 units higher
    // than the road by a unit or more, or the last ground found.
    static Vector3d WallBeside(const RacingLineWaypoint* w) {
        const f32 road = w->position.y;
        Vector3d top = w->position;
        for (f32 d = 0.0f; d < 40.0f && top.y < road + 1.0f; d += 0.1f) {
            const f32 from[3] = {w->position.x + w->lateral.x * d, road + 10.0f, w->position.z + w->lateral.z * d};
            const f32 to[3] = {from[0], road - 10.0f, from[2]};
            f32 hit[3], normal[3];
            if (Physics_PickRay(0, from, to, hit, normal)) top = {hit[0], hit[1], hit[2]};
        }
        return top;
    }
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
        EXPECT_EQ(AnimPath_GetSettings()->targets[i], nullptr) << "objects on paths watch out for people only";
    }
}

// Four computer karts race three laps of a sample track: all finish; none
// stands still (slower than a walk) for longer than the three seconds after
// which its driver puts it back on the line, drives against the line for
// more than a few seconds, or stays off the road (beside the racing line by
// more than its half width) for more than six: knocked off, a kart drives
// back on, or stops against the bank and is put back three seconds later.
class KartRaceTrackTest : public KartRaceTest, public testing::WithParamInterface<const char*> {
protected:
    // The drivers' random numbers (their spread, the spot each first heads
    // for and how long a rubber-band spell lasts) come from the rendering
    // library's generator, as in the game.
    PluginAttach EnginePlugins() override { return RandomPluginAttach; }
    struct Race {
        u32 finished = 0;
        f32 seconds = 0.0f;
        f32 finishTimes[4] = {};
        // The longest spells of an unfinished kart.
        f32 worstStuck = 0.0f, worstOffRoad = 0.0f, worstReversing = 0.0f;
    };
    // Races the karts from their start places at 50 frames a second until
    // all four finish or 400 seconds pass.
    Race RunRace() {
        Crt_Srand(7);
        for (u32 i = 0; i < 4; ++i) Truck_Reset(Kart(i));
        const f32 dt = 0.02f;
        Game_SetFrameTime(dt);
        Race race;
        f32 stuck[4] = {}, offRoad[4] = {};
        u32 frames = 0;
        for (; frames < 50 * 400 && race.finished < 4; ++frames) {
            Players_Update();
            Physics_StepWorld(world, dt);
            race.finished = 0;
            for (u32 i = 0; i < 4; ++i) {
                const u32 done = Truck_IsFinished(Kart(i));
                if (done && race.finishTimes[i] == 0.0f) race.finishTimes[i] = static_cast<f32>(frames + 1) * dt;
                race.finished += done;
                if (done) continue;
                const TruckData* data = Truck_GetData(Kart(i));
                Vector3d p;
                Truck_GetPosition(Kart(i), &p);
                stuck[i] = data->speed < 2.0f ? stuck[i] + dt : 0.0f;
                offRoad[i] = OutsideTheRoad(p, data->currentWaypoint) > 0.0f ? offRoad[i] + dt : 0.0f;
                race.worstStuck = std::max(race.worstStuck, stuck[i]);
                race.worstOffRoad = std::max(race.worstOffRoad, offRoad[i]);
                race.worstReversing = std::max(race.worstReversing, data->wrongWayTime);
            }
        }
        race.seconds = static_cast<f32>(frames) * dt;
        return race;
    }
    // The laps a kart has driven, to the last waypoint it passed.
    static f32 LapsDriven(GameObject* kart) {
        const u32 passed = Truck_GetWaypointCounter(kart), count = RacingLine_GetCount();
        return static_cast<f32>(passed / count) + RacingLine_GetWaypoint(passed % count)->startShare;
    }
    // How far p lies beyond the road's edge: its distance across from the
    // racing line round waypoint `target` (the stretch from two waypoints
    // before it to the one after), less the line's half width there;
    // negative on the road.
    static f32 OutsideTheRoad(const Vector3d& p, u32 target) {
        const RacingLineWaypoint* at = RacingLine_GetWaypoint(target);
        const RacingLineWaypoint* before = RacingLine_Previous(at);
        return std::min({Across(p, RacingLine_Previous(before), before), Across(p, before, at),
                         Across(p, at, RacingLine_Next(at))});
    }
    static f32 Across(const Vector3d& p, const RacingLineWaypoint* a, const RacingLineWaypoint* b) {
        const f32 dx = b->position.x - a->position.x, dz = b->position.z - a->position.z;
        const f32 length = dx * dx + dz * dz;
        const f32 t = length > 0.0f
                          ? std::clamp(((p.x - a->position.x) * dx + (p.z - a->position.z) * dz) / length, 0.0f, 1.0f)
                          : 0.0f;
        const f32 x = a->position.x + dx * t - p.x, z = a->position.z + dz * t - p.z;
        return std::sqrt(x * x + z * z) - (a->halfWidth + (b->halfWidth - a->halfWidth) * t);
    }
};

TEST_P(KartRaceTrackTest, ComputerKartsFinishThreeLaps) {
    StartRace(GetParam());
    const Race race = RunRace();
    std::printf("%s: %.1f s; longest stuck %.2f s, off the road %.2f s, reversing %.2f s\n", GetParam(), race.seconds,
                race.worstStuck, race.worstOffRoad, race.worstReversing);
    EXPECT_EQ(race.finished, 4u) << "after " << race.seconds << " s";
    EXPECT_LT(race.worstStuck, 3.5f);
    EXPECT_LT(race.worstOffRoad, 6.0f);
    EXPECT_LT(race.worstReversing, 4.0f);
    for (u32 place = 0; place < 4; ++place) EXPECT_GE(Truck_GetFinisher(place), 0) << place;
}

// The rubber band holds the field together round the kart of slot 0 (the
// first player's): a kart ahead of it eases off. Slot 1's kart races slot
// 0's, whose driver keeps to half the racing line's speeds, for two
// minutes; with the band its lead comes out clearly smaller than without
// (by about a sixth; the limit leaves room for the race's chance). The band
// eases off by half the top speed (the front end sets -0.2 to -0.75): at
// -0.2 the lead does not change, as the band acts only outside the braking
// zones and only where the kart is faster than its lowered aim. The
// band pulls one way only here (the mode of the easiest difficulty), so
// that the lead measures the slow-down alone. A band that acted the wrong way round (catching
// up when ahead) changes nothing here, as the kart cannot go faster than its
// top speed.
TEST_F(KartRaceTrackTest, AKartAheadOfTheFirstPlayerEasesOff) {
    f32 laps[2];
    for (u32 on = 0; on < 2; ++on) {
        // Each race from a fresh engine, whose random generator starts from
        // its seed: the two differ by the band alone.
        if (on) {
            TearDown();
            SetUp();
        }
        StartRace("Meadow", 2);
        RaceSetup_SetSlowDownSpeed(1, on ? -0.5f : 0.0f);
        RaceSetup_SetRubberBandDifficulty(1, 1);
        Crt_Srand(7);
        for (u32 i = 0; i < 2; ++i) Truck_Reset(Kart(i));
        // Half the kart's top speed halves every speed its driver aims at.
        Truck_GetData(Kart(0))->vehicle->absoluteMaxSpeed *= 0.5f;
        const f32 dt = 0.02f;
        Game_SetFrameTime(dt);
        for (u32 frame = 0; frame < 50 * 120; ++frame) {
            Players_Update();
            Physics_StepWorld(world, dt);
        }
        laps[on] = LapsDriven(Kart(1)) - LapsDriven(Kart(0));
    }
    std::printf("two minutes ahead of the first player: %.3f laps without the rubber band, %.3f with it\n", laps[0],
                laps[1]);
    EXPECT_LT(laps[1], 0.92f * laps[0]);
}

// The race process itself, frame by frame at its longest frame time, with
// the computer driving every slot (slot 0 too): the phases come in order
// (waiting, countdown, start, racing), the countdown lasts its four seconds,
// and once all four karts are home the results are computed: exit step 1
// with the finishing order filled. Run again from a fresh start with the
// same random seed, the race comes out the same to the last bit of every
// kart's time: nothing in it depends on anything but the frame times.
TEST_F(KartRaceTest, TheRaceProcessRunsFromCountdownToResultsTheSameEachTime) {
    struct Outcome {
        std::vector<i32> order;
        std::vector<f32> times;
    } outcomes[2];
    for (Outcome& outcome : outcomes) {
        if (&outcome != outcomes) {
            TruckMain_Shutdown(nullptr);
            RacePhysics_Stop(world);
            world = RacePhysics_Start();
            ASSERT_NE(world, nullptr);
        }
        Crt_Srand(11);
        StartRace("Meadow");
        const f32 dt = 0.04f;
        std::vector<u32> phases = {TruckMain_GetState()->racePhase};
        f32 countdownStart = 0.0f, racingStart = 0.0f, t = 0.0f;
        for (u32 frame = 0; frame < 25 * 400 && TruckMain_GetState()->exitStep == EXIT_RACING; ++frame) {
            TruckMain_Update(nullptr, dt);
            t += dt;
            const u32 phase = TruckMain_GetState()->racePhase;
            if (phase != phases.back()) {
                phases.push_back(phase);
                if (phase == PHASE_COUNTDOWN) countdownStart = t;
                if (phase == PHASE_RACING) racingStart = t;
            }
        }
        EXPECT_EQ(phases, (std::vector<u32>{PHASE_WAITING, PHASE_COUNTDOWN, PHASE_START_ANIMATION, PHASE_RACING}));
        EXPECT_NEAR(racingStart - countdownStart, 4.0f, 2 * dt);
        ASSERT_EQ(TruckMain_GetState()->exitStep, u32{EXIT_RESULTS}) << "after " << t << " s";
        for (u32 place = 0; place < 4; ++place) {
            EXPECT_GE(Truck_GetFinisher(place), 0) << place;
            EXPECT_EQ(Truck_IsFinished(Kart(place)), 1u) << place;
            outcome.order.push_back(Truck_GetFinisher(place));
            outcome.times.push_back(Truck_GetRaceTime(Kart(place)));
        }
        // The first kart's time is handed back to the front end whatever its
        // place: a time-unlock run is judged by it.
        EXPECT_EQ(RaceSetup_GetResultTime(0), Truck_GetRaceTime(Kart(0)));
    }
    EXPECT_EQ(outcomes[0].order, outcomes[1].order);
    EXPECT_EQ(outcomes[0].times, outcomes[1].times);
}

// A person's kart rolls over a sample track's wall at walking pace and comes
// to rest on the ground beyond it, where nobody drives it back: the ground
// there is out of bounds, and within two seconds the kart is back on the
// track's road.
TEST_P(KartRaceTrackTest, AKartOverTheWallIsPutBackOnTheRoad) {
    StartSampleTrack(GetParam(), 1, false);
    // Across the road from a waypoint of the far half of the lap to the
    // wall's top (the first such waypoint with a wall on its outer side).
    const RacingLineWaypoint* w = nullptr;
    Vector3d top = {};
    for (u32 n = 0; n < RacingLine_GetCount() && (w == nullptr || top.y < w->position.y + 1.0f); ++n) {
        w = RacingLine_GetWaypoint((RacingLine_GetCount() / 2 + n) % RacingLine_GetCount());
        top = WallBeside(w);
    }
    ASSERT_GT(top.y, w->position.y + 1.0f) << "the wall";
    // Tipping over its outer edge, rolling outward at 1.5 m/s.
    GameObject* kart = Kart(0);
    const Vector3d at = w->lateral, up = {0.0f, 1.0f, 0.0f};
    const Vector3d p = {top.x + at.x * 1.2f, top.y + 0.8f, top.z + at.z * 1.2f};
    Object_SetTransform(kart, &p, &up, &at);
    const f32 walk[3] = {at.x * 1.5f, 0.0f, at.z * 1.5f};
    Physics_SetLinearVelocity(kart->body, walk);
    Physics_SetActive(kart->body, true);
    const f32 dt = 0.02f;
    Game_SetFrameTime(dt);
    u32 wasOut = 0;
    f32 t = 0.0f;
    for (; t < 5.0f; t += dt) {
        Players_Update();
        Physics_StepWorld(world, dt);
        Truck_ProbeGround(kart);
        const u32 out = Truck_GetData(kart)->groundKind == GROUND_OUT_OF_BOUNDS;
        if (wasOut && !out) break;
        wasOut |= out;
    }
    ASSERT_TRUE(wasOut) << "the kart reached the ground beyond the wall";
    EXPECT_LT(t, 2.0f);
    Vector3d q;
    Truck_GetPosition(kart, &q);
    const f32 from[3] = {q.x, q.y + 1.0f, q.z}, to[3] = {q.x, q.y - 5.0f, q.z};
    f32 hit[3], normal[3];
    const Primitive* under = Physics_PickRay(0, from, to, hit, normal);
    ASSERT_NE(under, nullptr);
    EXPECT_EQ(Physics_GetPrimitiveObject(under), SceneObject(GetParam())) << "the track's road";
}

INSTANTIATE_TEST_SUITE_P(SampleTracks, KartRaceTrackTest, testing::Values("Meadow", "Canyon", "Crossway", "Glacier"));

}  // namespace
