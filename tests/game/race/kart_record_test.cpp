// The kart record's accessors that the race itself writes through its own
// fields: money, turbo speed, invincibility time, the hidden driver, the
// start heading, the rev counter's share and whether the kart has weapons.
#include <gtest/gtest.h>

#include "engine/physics/vehicle.h"
#include "game/race/kart/truck.h"
#include "game/race/kart/truckdata.h"
#include "game/race/kart/truckhit.h"
#include "game/race/kart/truckweapons.h"
#include "weapons_fixture.h"

namespace {

constexpr f32 kFrame = 1.0f / 30.0f;

using KartRecordTest = WeaponsTest;

// Each value reads back as written, on its kart only; an object that is not
// a kart reads 0 and drops the write.
TEST_F(KartRecordTest, ValuesReadBackAsWritten) {
    StartRace(2);
    const struct {
        const char* name;
        void (*set)(GameObject*, f32);
        f32 (*get)(GameObject*);
        f32 value;
    } cases[] = {
        {"money", [](GameObject* k, f32 v) { Truck_SetMoney(k, static_cast<u32>(v)); },
         [](GameObject* k) { return static_cast<f32>(Truck_GetMoney(k)); }, 250.0f},
        {"turbo speed", Truck_SetTurboSpeed, Truck_GetTurboSpeed, 95.5f},
        {"invincible time", Truck_SetInvincibleTime, Truck_GetInvincibleTime, 4.0f},
        {"driver hidden", [](GameObject* k, f32 v) { Truck_SetDriverHidden(k, static_cast<u32>(v)); },
         [](GameObject* k) { return static_cast<f32>(Truck_IsDriverHidden(k)); }, 1.0f},
    };
    for (const auto& c : cases) {
        const f32 other = c.get(Kart(1));
        c.set(Kart(0), c.value);
        EXPECT_EQ(c.get(Kart(0)), c.value) << c.name;
        EXPECT_EQ(c.get(Kart(1)), other) << c.name << ": the other kart keeps its own";
        c.set(nullptr, c.value);
        EXPECT_EQ(c.get(nullptr), 0.0f) << c.name;
    }
}

// Invincibility written from outside does what the race's own does: the
// kart takes no hit until it runs out.
TEST_F(KartRecordTest, InvincibilityKeepsTheKartFromHarmUntilItRunsOut) {
    StartRace(1);
    Truck_SetInvincibleTime(Kart(0), 0.5f);
    EXPECT_EQ(Truck_IsVulnerable(Kart(0)), 0u);
    Run(0.6f, kFrame);
    EXPECT_EQ(Truck_GetInvincibleTime(Kart(0)), 0.0f);
    EXPECT_EQ(Truck_IsVulnerable(Kart(0)), 1u);
}

// The players' reset keeps the heading the kart starts with; a later keep
// takes the heading the kart has then.
TEST_F(KartRecordTest, TheStartHeadingIsKeptAtTheReset) {
    StartRace(1);
    const Vector3d& kept = Truck_GetData(Kart(0))->startHeading;
    EXPECT_NEAR(kept.z, 1.0f, 1e-3f) << "the start places face +z";
    PlaceKart(0, {0.0f, 1.0f, 0.0f}, {1.0f, 0.0f, 0.0f});
    EXPECT_NEAR(kept.z, 1.0f, 1e-3f) << "kept until asked again";
    Truck_KeepHeading(Kart(0));
    EXPECT_NEAR(kept.x, 1.0f, 1e-3f);
    EXPECT_NEAR(kept.z, 0.0f, 1e-3f);
}

// The rev counter's share: the smoothed engine value over the vehicle's top
// display revolutions.
TEST_F(KartRecordTest, RevRatioIsTheSmoothedEngineOverTheTopOfTheCounter) {
    StartRace(1);
    TruckData* d = Truck_GetData(Kart(0));
    const f32 top = Vehicle_GetMaximumDisplayRpm(d->vehicle);
    ASSERT_GT(top, 0.0f);
    for (const f32 share : {0.0f, 0.25f, 1.0f}) {
        d->smoothedEngine = share * top;
        EXPECT_FLOAT_EQ(Truck_GetRevRatio(Kart(0)), share);
    }
    EXPECT_EQ(Truck_GetRevRatio(nullptr), 0.0f);
}

// The sample karts carry weapons; a kart whose slots are empty has none.
TEST_F(KartRecordTest, HasWeaponsCountsTheSlots) {
    StartRace(1);
    EXPECT_EQ(Truck_HasWeapons(Kart(0)), 1u);
    Truck_GetData(Kart(0))->weaponCount = 0;
    EXPECT_EQ(Truck_HasWeapons(Kart(0)), 0u);
    EXPECT_EQ(Truck_HasWeapons(nullptr), 0u);
}

}  // namespace
