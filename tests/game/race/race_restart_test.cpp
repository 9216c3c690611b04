// Restarting a race, moving on to the next race of a cup and shutting the
// race down, with four computer karts on a sample track.
#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <string>

#include "engine/core/blockpool.h"
#include "engine/objects/framenode.h"
#include "engine/objects/gameobject.h"
#include "engine/objects/hinge.h"
#include "engine/objects/objectdesc.h"
#include "engine/physics/physicsworld.h"
#include "game/frontend/racesetup.h"
#include "game/race/kart/truck.h"
#include "game/race/kart/truckorder.h"
#include "game/race/kart/truckpassengers.h"
#include "game/race/players.h"
#include "game/race/truckmain.h"
#include "game/race/world/pickupobject.h"
#include "race_world_fixture.h"
#include "tools/cfbc/compile.h"

namespace {

// A cup of two races on Meadow, with the track's pickups.
class RaceRestartTest : public RaceWorldTest {
protected:
    void StartCup() {
        std::string error;
        ASSERT_TRUE(Cfbc_Compile(std::string(ORX_SOURCE_DIR) + "/data/Tracks/Objects/pickup.cfg",
                                 "Tracks\\Objects\\pickup.cfg", ".", &error))
            << error;
        RaceSetup_SetGameType(GAMETYPE_CUP);
        RaceSetup_SetTrackConfig("Tracks\\Meadow\\Meadow.cfg", 1);
        StartSampleTrack("Meadow", 4, true);
        ASSERT_EQ(Players_GetCount(), 4u);
    }
    // The race process through the countdown, then `seconds` of racing.
    static void RaceFor(f32 seconds) {
        for (u32 i = 0; i < 500 && TruckMain_GetState()->racePhase != PHASE_RACING; ++i)
            TruckMain_Update(nullptr, 0.04f);
        for (f32 t = 0.0f; t < seconds; t += 0.04f) TruckMain_Update(nullptr, 0.04f);
    }
    static GameObject* Kart(u32 i) { return Players_GetRecord(i)->kart; }
    // The first pickup of the scene pool.
    static GameObject* AnyPickup() {
        return static_cast<GameObject*>(BlockPool_Iterate(
            TruckMain_GetScenePool(),
            [](void* block, void*) -> u32 { return PickupObject_IsPickup(static_cast<GameObject*>(block)); },
            nullptr));
    }
    // Every kart back on its start place with a fresh race ahead.
    static void ExpectOnTheGrid() {
        for (u32 i = 0; i < 4; ++i) {
            const PlayerRecord* r = Players_GetRecord(i);
            Vector3d p;
            Truck_GetPosition(r->kart, &p);
            EXPECT_NEAR(p.x, r->startPosition.x, 1e-3f) << i;
            EXPECT_NEAR(p.z, r->startPosition.z, 1e-3f) << i;
            EXPECT_EQ(Truck_GetWaypointCounter(r->kart), 1u) << i;
            EXPECT_EQ(Truck_GetRaceTime(r->kart), 0.0f) << i;
            EXPECT_EQ(Truck_IsFinished(r->kart), 0u) << i;
        }
        EXPECT_EQ(Truck_GetFinisher(0), -1);
        EXPECT_EQ(BlockPool_Count(TruckMain_GetDynamicPool()), 0u) << "the dropped item is gone";
        EXPECT_EQ(TruckMain_GetState()->exitStep, u32{EXIT_RACING});
    }
    // Three seconds into the race: the karts have driven off, a pickup is
    // taken, an item is dropped and kart 2 is over the line.
    void RaceAndLeaveTraces() {
        RaceFor(3.0f);
        Vector3d p;
        Truck_GetPosition(Kart(0), &p);
        const Vector3d& start = Players_GetRecord(0)->startPosition;
        ASSERT_GT(std::abs(p.x - start.x) + std::abs(p.z - start.z), 5.0f);
        pickup = AnyPickup();
        ASSERT_NE(pickup, nullptr);
        PickupObject_Collect(pickup);
        // An item dropped on the road, made in the race's own pool.
        ASSERT_NE(Object_CreateByName("pickup", nullptr, nullptr, nullptr, TruckMain_GetDynamicPool()), nullptr);
        Truck_AddFinisher(2);
    }

    GameObject* pickup = nullptr;
};

TEST_F(RaceRestartTest, ARestartPutsTheRaceBackToItsStart) {
    ASSERT_NO_FATAL_FAILURE(StartCup());
    ASSERT_NO_FATAL_FAILURE(RaceAndLeaveTraces());
    TruckMain_RestartRace();
    ExpectOnTheGrid();
    EXPECT_EQ(PickupObject_GetState(pickup), u32{PICKUP_ACTIVE});
    EXPECT_EQ(TruckMain_GetRaceIndex(), 0);
}

// The next race of the cup loads its track afresh and keeps the finishing
// order of the race before.
TEST_F(RaceRestartTest, TheNextRaceStartsAfreshAndKeepsTheLastOrder) {
    ASSERT_NO_FATAL_FAILURE(StartCup());
    const u32 sceneObjects = BlockPool_Count(TruckMain_GetScenePool());
    ASSERT_NO_FATAL_FAILURE(RaceAndLeaveTraces());
    for (i32 slot : {0, 3, 1}) Truck_AddFinisher(static_cast<u32>(slot));
    TruckMain_NextRace();
    EXPECT_EQ(TruckMain_GetRaceIndex(), 1);
    EXPECT_EQ(TruckMain_GetState()->racePhase, u32{PHASE_WAITING});
    EXPECT_EQ(BlockPool_Count(TruckMain_GetScenePool()), sceneObjects) << "the track's objects, once";
    ExpectOnTheGrid();
    const u32 places[] = {1, 3, 0, 2};  // slot 2 first, then 0, 3 and 1
    for (u32 slot = 0; slot < 4; ++slot) EXPECT_EQ(Truck_GetPreviousPlace(slot, 4), places[slot]) << slot;
}

// After a race, and the next race of the cup, the shutdown leaves the
// engine's pools as they were before the race: no frame node, constraint or
// vehicle of the race is left, and of the physics bodies only the karts'
// chassis, which go with the physics world (the game makes a new world for
// the next race); the track's road and ground go with its scene.
TEST_F(RaceRestartTest, TheShutdownLeavesNothingBehind) {
    const struct {
        const char* name;
        const BlockPool* pool;
        u32 left;
    } pools[] = {{"frame nodes", FrameNode_GetPool(), 0},     {"constraints", world->constraints, 0},
                 {"vehicles", world->vehicles, 0},           {"bodies", world->bodies, 4},
                 {"simulated bodies", world->simulatedBodies, 4}};
    u32 before[std::size(pools)];
    for (u32 i = 0; i < std::size(pools); ++i) before[i] = BlockPool_Count(pools[i].pool);
    ASSERT_NO_FATAL_FAILURE(StartCup());
    ASSERT_NO_FATAL_FAILURE(RaceAndLeaveTraces());
    TruckMain_NextRace();
    RaceFor(0.5f);
    TruckMain_Shutdown(nullptr);
    EXPECT_EQ(TruckMain_GetState(), nullptr);
    EXPECT_EQ(TruckMain_GetScenePool(), nullptr);
    for (u32 i = 0; i < std::size(pools); ++i)
        EXPECT_EQ(BlockPool_Count(pools[i].pool), before[i] + pools[i].left) << pools[i].name;
}

// The hinge's destructor, checking first that the world still holds its
// constraint record.
u32 g_liveAtHingeRelease = 0;
void CountingHingeDestructor(GameObject* object) {
    auto* state = static_cast<HingeState*>(Object_GetUserData(object));
    if (state && BlockPool_Count(Object_GetPhysicsWorld()->constraints) > 0) ++g_liveAtHingeRelease;
    Hinge_Destructor(object);
}

// The next race of a cup on Canyon, whose gate hangs on a hinge, and the
// shutdown: each time the hinge releases its own constraint while the record
// is still the world's (not one the world has swept already), and no
// constraint is left after either.
TEST_F(RaceRestartTest, TheGatesHingeReleasesItsConstraintBeforeTheWorldSweeps) {
    RaceSetup_SetGameType(GAMETYPE_CUP);
    RaceSetup_SetTrackConfig("Tracks\\Canyon\\Canyon.cfg", 1);
    ASSERT_NO_FATAL_FAILURE(StartSampleTrack("Canyon", 1, false, {"Gate", "GateHinge"}));
    g_liveAtHingeRelease = 0;
    GameObject* hinge = SceneObject("GateHinge");
    ASSERT_NE(hinge, nullptr);
    hinge->destructor = CountingHingeDestructor;
    EXPECT_EQ(BlockPool_Count(world->constraints), 1u);
    RaceFor(0.5f);
    TruckMain_NextRace();
    EXPECT_EQ(g_liveAtHingeRelease, 1u);
    hinge = SceneObject("GateHinge");
    ASSERT_NE(hinge, nullptr);
    hinge->destructor = CountingHingeDestructor;
    EXPECT_EQ(BlockPool_Count(world->constraints), 1u) << "the new gate's hinge only";
    TruckMain_Shutdown(nullptr);
    EXPECT_EQ(g_liveAtHingeRelease, 2u);
    EXPECT_EQ(BlockPool_Count(world->constraints), 0u);
}

// A scene object riding in a kart when the race moves on or ends: the kart
// lets go of it before the track's objects are freed, so no kart holds a
// passenger that is gone (the kart's own destruction later drops whatever
// it still holds).
u32 g_heldAtPassengerRelease = 0;
void (*g_passengerDestructor)(GameObject*) = nullptr;
void CheckingPassengerDestructor(GameObject* object) {
    for (u32 i = 0; i < Players_GetCount(); ++i)
        g_heldAtPassengerRelease += Truck_CountPassengers(Truck_GetData(Players_GetRecord(i)->kart));
    if (g_passengerDestructor) g_passengerDestructor(object);
}

TEST_F(RaceRestartTest, AKartLetsGoOfItsPassengerBeforeTheTracksObjectsAreFreed) {
    ASSERT_NO_FATAL_FAILURE(StartCup());
    RaceFor(0.2f);
    for (const bool shutdown : {false, true}) {
        GameObject* passenger = AnyPickup();
        ASSERT_NE(passenger, nullptr);
        g_passengerDestructor = passenger->destructor;
        passenger->destructor = CheckingPassengerDestructor;
        g_heldAtPassengerRelease = 0;
        ASSERT_EQ(Truck_SeatPassenger(Truck_GetData(Kart(0)), Kart(0), passenger), 1u);
        if (shutdown) {
            TruckMain_Shutdown(nullptr);
        } else {
            TruckMain_NextRace();
            EXPECT_EQ(Truck_CountPassengers(Truck_GetData(Kart(0))), 0u);
        }
        EXPECT_EQ(g_heldAtPassengerRelease, 0u) << (shutdown ? "shutdown" : "next race");
    }
}

}  // namespace
