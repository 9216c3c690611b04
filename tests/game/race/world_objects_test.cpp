#include <gtest/gtest.h>

#include <climits>

#include "base/crand.h"
#include "engine/objects/framenode.h"
#include "engine/objects/gameobject.h"
#include "engine/physics/vehicle.h"
#include "game/frontend/gamestate_internal.h"
#include "game/race/kart/machinegun.h"
#include "game/race/kart/truck.h"
#include "game/race/kart/truckdata.h"
#include "game/race/kart/truckweapons.h"
#include "game/race/truckmain.h"
#include "game/race/world/pickupobject.h"
#include "game/race/world/shootobject.h"
#include "game/race/world/trigger.h"
#include "weapons_fixture.h"

namespace {

constexpr f32 kFrame = 1.0f / 30.0f;

std::string Callbacks(const std::string& type) {
    return "        Constructor = " + type + "_Constructor\n        Destructor = " + type +
           "_Destructor\n        Update = " + type + "_Update\n        Collision = " + type + "_Collision\n";
}

// A phantom ball of radius 2 for the karts to drive through.
std::string Phantom(const std::string& type, const std::string& values) {
    return "        PhysicalModel = SPHERE 2\n        Phantom = TRUE\n        Mass = 0\n" + Callbacks(type) + values;
}

// World objects on a flat floor, met by kart 0 driving through them.
class WorldObjectsTest : public WeaponsTest {
protected:
    static TruckData* Data() { return Truck_GetData(Kart(0)); }
    // Kart 0 set down at rest where the object is (inside), or 20 units off.
    void Enter(const char* name) {
        Vector3d p;
        Object_GetTransform(SceneObject(name), &p, nullptr, nullptr);
        PlaceKart(0, {p.x, 0.6f, p.z});
        Run(kFrame);
    }
    void Leave() {
        PlaceKart(0, {-20.0f, 0.6f, 0.0f});
        Run(kFrame);
    }
};

TEST_F(WorldObjectsTest, APickupGivesItsKindAndComesBackAfterItsTime) {
    Describe("star", Phantom("PickupObject", "        FPVal0 = 2\n        S32Val0 = 1\n        U32Val0 = 3\n"));
    Describe("token", Phantom("PickupObject", "        FPVal0 = 0\n        S32Val0 = 2\n        U32Val0 = 5\n"));
    StartRace(1, {{"star", 0.0f, 1.0f, 20.0f}, {"token", 0.0f, 1.0f, 40.0f}});
    Leave();
    GameObject* star = SceneObject("star");
    ASSERT_EQ(PickupObject_GetState(star), PICKUP_ACTIVE);
    Enter("star");
    EXPECT_EQ(Data()->stars, 3u);
    EXPECT_EQ(PickupObject_GetState(star), PICKUP_COLLECTED);
    EXPECT_NE(star->frame->flags & FRAMENODE_HIDDEN, 0u);
    Run(1.5f);
    EXPECT_EQ(PickupObject_GetState(star), PICKUP_COLLECTED);
    EXPECT_EQ(Data()->stars, 3u) << "a collected pickup gives nothing";
    Run(0.6f);
    EXPECT_EQ(PickupObject_GetState(star), PICKUP_ACTIVE);
    EXPECT_EQ(star->frame->flags & FRAMENODE_HIDDEN, 0u);

    // With no respawn time it stays taken.
    Leave();
    Enter("token");
    EXPECT_EQ(Data()->money, 5u);
    Leave();
    Run(10.0f);
    EXPECT_EQ(PickupObject_GetState(SceneObject("token")), PICKUP_COLLECTED);
}

TEST_F(WorldObjectsTest, AmmunitionGoesToItsWeapon) {
    Describe("missiles", Phantom("PickupObject", "        FPVal0 = 8\n        S32Val0 = -1\n        U32Val0 = 2\n"));
    StartRace(1, {{"missiles", 0.0f, 1.0f, 20.0f}});
    Leave();
    Enter("missiles");
    EXPECT_EQ(Data()->weapons[1].ammo, 2);
    EXPECT_EQ(Data()->heldPickup, 0u) << "ammunition is not a random pickup";
    EXPECT_EQ(PickupObject_GetState(SceneObject("missiles")), PICKUP_COLLECTED);
    EXPECT_EQ(Truck_IsWeaponUsable(Kart(0), 1), 1u);
}

TEST(PickupKinds, RandomPickupsFollowTheHeldKindAndThePlace) {
    Crt_Srand(7);
    for (int i = 0; i < 200; ++i) {
        EXPECT_EQ(PickupObject_RandomKind(PICKUP_TURBO, 0, 4), static_cast<u32>(PICKUP_TURBO));
        // Last place, a place at or past the count (not placed yet) all
        // count as last: never a division by 0 or less.
        for (u32 place : {3u, 4u, 5u, 1000000u}) {
            const u32 last = PickupObject_RandomKind(0, place, 4);
            EXPECT_TRUE(last == PICKUP_TURBO || last == PICKUP_REPAIR) << place << ": " << last;
        }
        // No racers: still a pickup.
        const u32 kind = PickupObject_RandomKind(0, 0, 0);
        EXPECT_TRUE(kind == PICKUP_TURBO || kind == PICKUP_REPAIR) << kind;
    }
    u32 service = 0;
    for (int i = 0; i < 300; ++i) service += PickupObject_RandomKind(0, 0, 4) == PICKUP_SERVICE;
    EXPECT_GT(service, 0u) << "the leader may get a service";
}

TEST_F(WorldObjectsTest, ASpeedUpGivesTurboOncePerEntry) {
    Describe("speedup", Phantom("SpeedUp", ""));
    StartRace(1, {{"speedup", 0.0f, 0.5f, 20.0f}});
    Leave();
    EXPECT_EQ(Data()->turboTime, 0.0f);
    Enter("speedup");
    const f32 first = Data()->turboTime;
    EXPECT_GT(first, 0.9f);
    Run(5 * kFrame);  // staying on the pad adds nothing
    EXPECT_LT(Data()->turboTime, first);
    Leave();
    const f32 left = Data()->turboTime;
    Enter("speedup");
    EXPECT_GT(Data()->turboTime, left + 0.9f);
}

// Repair pickups of 30 touched by a kart of 40 health whose left side is
// dented to 10: the kart is back at 70, and with dirt off the bodywork is
// mended by the new health (the left at 80, the rest stays whole); with dirt
// on the bodywork shows the dirt and is left as it is.
TEST_F(WorldObjectsTest, ARepairMendsTheBodyworkUnlessItShowsTheDirt) {
    const std::string repair = Phantom("PickupObject", "        FPVal0 = 0\n        S32Val0 = 4\n        U32Val0 = 30\n");
    Describe("spanner", repair);
    Describe("wrench", repair);
    StartRace(1, {{"spanner", 0.0f, 1.0f, 20.0f}, {"wrench", 0.0f, 1.0f, 40.0f}});
    RaycastVehicle* vehicle = Truck_GetVehicle(Kart(0));
    vehicle->damageEnabled = 1;
    const struct {
        u32 dirt;
        const char* pickup;
        f32 left;
    } cases[] = {{0, "spanner", 80.0f}, {1, "wrench", 10.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pickup);
        GameState().data.useDirt = c.dirt;
        Leave();
        vehicle->damageHealth[DAMAGE_LEFT] = 10.0f;
        Data()->health = 40.0f;
        Enter(c.pickup);
        EXPECT_FLOAT_EQ(Data()->health, 70.0f);
        EXPECT_FLOAT_EQ(vehicle->damageHealth[DAMAGE_LEFT], c.left);
        EXPECT_FLOAT_EQ(vehicle->damageHealth[DAMAGE_FRONT], 100.0f);
    }
}

TEST_F(WorldObjectsTest, ATriggerFiresOncePerEntryUpToItsLimit) {
    Describe("gate", Phantom("Trigger", "        S32Val0 = 2\n"));
    StartRace(1, {{"gate", 0.0f, 1.0f, 20.0f}});
    Leave();
    GameObject* gate = SceneObject("gate");
    u32 fired = 0;
    for (int entry = 0; entry < 3; ++entry) {
        Enter("gate");
        // Fired for one frame, then spent while the kart stays.
        for (int frame = 0; frame < 4; ++frame) {
            fired += Trigger_GetState(gate) == TRIGGER_FIRED && frame == 0;
            if (frame > 1) {
                EXPECT_NE(Trigger_GetState(gate), static_cast<u32>(TRIGGER_FIRED));
            }
            Run(kFrame);
        }
        Leave();
        Run(2 * kFrame);
        EXPECT_EQ(Trigger_GetState(gate), static_cast<u32>(TRIGGER_ARMED)) << "armed again after the kart left";
    }
    EXPECT_EQ(fired, 2u);
}

TEST_F(WorldObjectsTest, TriggersByChanceAndBySpeed) {
    Describe("chance", Phantom("Trigger", "        S32Val0 = -4\n"));
    Describe("fast", Phantom("Trigger", "        FPVal0 = 30\n"));
    Describe("odd", Phantom("Trigger", "        S32Val0 = -2147483648\n"));
    StartRace(1, {{"chance", 0, 1, 20}, {"fast", 0, 1, 40}, {"odd", 0, 1, 60}});
    Crt_Srand(3);
    u32 fires = 0;
    for (int i = 0; i < 4000; ++i) fires += Trigger_MayFire(SceneObject("chance"), 10.0f);
    EXPECT_NEAR(static_cast<f32>(fires), 1000.0f, 100.0f) << "one entry in four";
    EXPECT_EQ(Trigger_MayFire(SceneObject("fast"), 30.0f), 0u);
    EXPECT_EQ(Trigger_MayFire(SceneObject("fast"), 30.5f), 1u);
    EXPECT_LE(Trigger_MayFire(SceneObject("odd"), 10.0f), 1u);
}

// Eight rounds of the sample kart's gun (0.75 each) take the shoot object
// (10 health) below its threshold of 5, eight more shoot it to pieces.
TEST_F(WorldObjectsTest, AShootObjectShotToPiecesTakesItsBrokenBody) {
    Describe("target", "        PhysicalModel = SPHERE 1.5\n        Mass = 1\n" + Callbacks("ShootObject") +
                           "        FPVal0 = 10\n        FPVal1 = 5\n        StringVal0 = Test\\Floor.lwo\n");
    StartRace(1, {{"target", 0.0f, 1.5f, 20.0f}});
    GameObject* target = SceneObject("target");
    PhysicsBody* intact = target->body;
    ASSERT_NE(intact, nullptr);
    // The machine gun's target straight ahead is the shoot object.
    PlaceKart(0, {0.0f, 0.6f, 0.0f});
    Run(0.5f);
    Data()->retargetCountdown = 0;
    Run(kFrame);
    ASSERT_EQ(Truck_GetTargetObject(Kart(0)), target);
    for (int round = 0; round < 8; ++round) MachineGun_Fire(Kart(0), 0, 0);
    Run(kFrame);
    EXPECT_EQ(ShootObject_GetState(target), static_cast<u32>(SHOOT_DAMAGED)) << ShootObject_GetHealth(target);
    for (int round = 0; round < 8; ++round) MachineGun_Fire(Kart(0), 0, 0);
    Run(3 * kFrame);
    EXPECT_EQ(ShootObject_GetState(target), static_cast<u32>(SHOOT_BROKEN));
    EXPECT_NE(target->body, intact) << "the broken body took its place";
    EXPECT_NE(target->body, nullptr);

    TruckMain_RestartRace();
    EXPECT_EQ(ShootObject_GetState(target), static_cast<u32>(SHOOT_INTACT));
    EXPECT_EQ(target->body, intact);
    EXPECT_FLOAT_EQ(ShootObject_GetHealth(target), 10.0f);
}

// The race lists its shoot objects: each joins when made, a destroyed one
// leaves, and the race's shutdown frees the list (a restart keeps it).
TEST_F(WorldObjectsTest, TheRaceListsItsShootObjects) {
    Describe("target", "        PhysicalModel = SPHERE 1.5\n        Mass = 1\n" + Callbacks("ShootObject") +
                           "        FPVal0 = 20\n");
    EXPECT_EQ(ShootObject_CountListed(), 0u);
    StartRace(1, {{"target", 0.0f, 1.5f, 20.0f}, {"target", 8.0f, 1.5f, 20.0f}, {"target", 16.0f, 1.5f, 20.0f}});
    EXPECT_EQ(ShootObject_CountListed(), 3u);
    TruckMain_RestartRace();
    EXPECT_EQ(ShootObject_CountListed(), 3u);
    Object_Destroy(SceneObject("target"));
    EXPECT_EQ(ShootObject_CountListed(), 2u);
    TruckMain_Shutdown(nullptr);
    EXPECT_EQ(ShootObject_CountListed(), 0u);
}

}  // namespace
