/*
 * Checks weapon controls first without a kart, then the sample karts' real weapons in a race. The
 * first group steps a bare TruckData through held and released control words, with slots that call
 * a counter. The second checks what configuration loads into the slots and what the machine gun
 * does to another kart's health. There a race frame must pick the target before the gun is fired,
 * since without one the shot hurts nobody.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/core/hash.h"
#include "engine/objects/gameobject.h"
#include "game/race/kart/machinegun.h"
#include "game/race/kart/mine.h"
#include "game/race/kart/missile.h"
#include "game/race/kart/truck.h"
#include "game/race/kart/truckdata.h"
#include "game/race/kart/truckweapons.h"
#include "tools/cfbc/compile.h"
#include "weapons_fixture.h"

namespace {

// A slot's fire is a plain function pointer with nowhere to keep a count, so the tally is global
// and is zeroed before each test.
u32 gShots = 0;
void CountShot(GameObject*, u32, u32) { ++gShots; }

// A maxAmmo of 0 means no limit, so the slot fires even with ammo 0; with a positive maxAmmo, ammo
// 0 means empty. The countdown starts at zero, so the first press fires at once.
WeaponSlot Slot(f32 interval, i32 maxAmmo, i32 ammo, u32 debounce) {
    WeaponSlot slot = {};
    slot.fire = CountShot;
    slot.interval = interval;
    slot.maxAmmo = maxAmmo;
    slot.ammo = ammo;
    slot.debounce = debounce;
    return slot;
}

// The weapon change and firing of a kart from its control words, on slots
// that count their shots.
class WeaponControlsTest : public testing::Test {
protected:
    void SetUp() override { gShots = 0; }
    // frames of dt with fire (and change) held.
    void Hold(u32 frames, u32 fire, u32 change = 0, f32 dt = 0.125f) {
        for (u32 i = 0; i < frames; ++i) Truck_StepWeaponControls(nullptr, &data, fire, change, dt);
    }
    TruckData data = {};
};

TEST_F(WeaponControlsTest, AnAutomaticWeaponFiresOnTheFirstHeldFrameThenOncePerInterval) {
    data.weapons[0] = Slot(0.5f, 0, 0, 0);
    data.weaponCount = 1;
    Hold(1, 1);
    EXPECT_EQ(gShots, 1u);
    // At 0.125 s a frame the interval is four frames, so of the 16 held frames the 1st, 5th, 9th
    // and 13th fire.
    Hold(15, 1);  // two seconds held in all: a round every 0.5 s
    EXPECT_EQ(gShots, 4u);
    Hold(3, 0);  // released: the countdown stands
    EXPECT_EQ(gShots, 4u);
}

TEST_F(WeaponControlsTest, ADebouncedWeaponFiresOncePerPress) {
    // The interval is shorter than a frame, so only the debounce can hold back the 19 frames after
    // the first.
    data.weapons[0] = Slot(0.1f, 0, 0, 1);
    data.weaponCount = 1;
    Hold(20, 1);
    EXPECT_EQ(gShots, 1u);
    Hold(1, 0);
    Hold(5, 1);
    EXPECT_EQ(gShots, 2u);
}

// Automatic and debounced alike, five rounds empty a weapon of five.
TEST_F(WeaponControlsTest, LimitedAmmunitionRunsOut) {
    for (u32 debounce = 0; debounce < 2; ++debounce) {
        // SetUp does not run between passes, so the count and the slots left by the automatic pass
        // are cleared here.
        gShots = 0;
        data = {};
        data.weapons[0] = Slot(0.1f, 5, 0, debounce);
        data.weaponCount = 1;
        Hold(1, 1);
        Hold(1, 0);
        EXPECT_EQ(gShots, 0u) << "no ammunition yet; debounce " << debounce;
        data.weapons[0].ammo = 5;
        // The release after each press re-arms the debounced slot. Presses six and seven find it
        // empty, and the ammunition stays at 0 instead of going negative.
        for (u32 press = 0; press < 7; ++press) {
            Hold(1, 1);
            Hold(1, 0);
        }
        EXPECT_EQ(gShots, 5u) << "debounce " << debounce;
        EXPECT_EQ(data.weapons[0].ammo, 0) << "debounce " << debounce;
    }
}

TEST_F(WeaponControlsTest, ChangingWeaponsSkipsEmptySlotsAndWrapsToTheFirst) {
    data.weapons[0] = Slot(0.1f, 0, 0, 0);
    data.weapons[1] = Slot(0.1f, 3, 0, 1);  // empty
    data.weapons[2] = Slot(0.1f, 3, 2, 1);
    data.weapons[3] = Slot(0.1f, 2, 0, 1);  // empty
    // A leftover countdown shows that selecting a weapon clears it.
    data.weapons[2].countdown = 7.0f;
    data.weaponCount = 4;
    Hold(1, 0, 1);
    EXPECT_EQ(data.currentWeapon, 2u);
    EXPECT_EQ(data.weapons[2].countdown, 0.0f);
    Hold(3, 0, 1);  // still held: no further change
    EXPECT_EQ(data.currentWeapon, 2u);
    Hold(1, 0, 0);
    // From slot 2 the change passes empty slot 3 and wraps to slot 0, which is usable because its
    // maxAmmo is 0.
    Hold(1, 0, 1);
    EXPECT_EQ(data.currentWeapon, 0u);
}

// The sample karts' weapons on a flat floor.
class KartWeaponsTest : public WeaponsTest {
protected:
    static TruckData* Data(u32 i) { return Truck_GetData(Kart(i)); }
};

TEST_F(KartWeaponsTest, SampleKartsCarryTheirWeapons) {
    StartRace(1);
    const TruckData* data = Data(0);
    ASSERT_EQ(data->weaponCount, 5u);
    EXPECT_EQ(data->weapons[0].fire, MachineGun_Fire);
    EXPECT_EQ(data->weapons[1].fire, Missile_Fire);
    EXPECT_EQ(data->weapons[2].fire, Mine_Fire);
    EXPECT_EQ(data->weapons[3].fire, HomingMissile_Fire);
    EXPECT_EQ(data->weapons[4].fire, Shield_Fire);
    EXPECT_FLOAT_EQ(data->weapons[4].speed, 6.0f) << "the shield's seconds";
    EXPECT_EQ(data->weapons[4].ammoPickupId, Hash_String("shields", 0, 1)) << "filled by the green crates";
    EXPECT_FLOAT_EQ(data->weapons[0].interval, 1.0f / 8.0f);
    EXPECT_EQ(data->weapons[1].maxAmmo, 3);
    EXPECT_EQ(data->weapons[1].ammo, 0);
    EXPECT_FLOAT_EQ(data->weapons[1].outlet.z, 2.4f);
    EXPECT_EQ(Truck_IsWeaponUsable(Kart(0), 0), 1u);
    EXPECT_EQ(Truck_IsWeaponUsable(Kart(0), 1), 0u) << "missiles wait for their ammunition";
}

TEST_F(KartWeaponsTest, NineWeaponsKeepEightAndAGunWithoutARateFiresTenASecond) {
    std::string text = "VhRaycastVehicle\n    Weapons\n";
    // Only Gun0 is given a type and no gun a rate, so slot 0 takes the default interval of 0.1 s,
    // while slot 1 still counts as a weapon with nothing to fire.
    for (int n = 0; n < 9; ++n) text += "        Name" + std::to_string(n) + " = Gun" + std::to_string(n) + "\n";
    text += "        Gun0Type = MachineGun\n";
    MakeFile("nine.cfg", text);
    std::string error;
    ASSERT_TRUE(Cfbc_Compile("nine.cfg", "Vehicles\\Nine.cfg", ".", &error)) << error;
    StartRace(1);
    Truck_FreeWeapons(Kart(0));
    testing::internal::CaptureStderr();
    Truck_LoadWeapons(Kart(0), "Vehicles\\Nine.cfg");
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Gun0"), std::string::npos);
    EXPECT_EQ(Data(0)->weaponCount, 8u);
    EXPECT_EQ(Data(0)->weapons[0].fire, MachineGun_Fire);
    EXPECT_FLOAT_EQ(Data(0)->weapons[0].interval, 0.1f);
    EXPECT_EQ(Data(0)->weapons[1].fire, nullptr) << "no type Gun1";
}

TEST_F(KartWeaponsTest, TheMachineGunDamagesTheKartAhead) {
    StartRace(2);
    PlaceKart(0, {0.0f, 0.6f, 0.0f});
    PlaceKart(1, {0.0f, 0.6f, 15.0f});
    Run(0.5f);
    // The target is chosen on the first frame of every 16.
    Data(0)->retargetCountdown = 0;
    Run(1.0f / 30.0f);
    ASSERT_EQ(Truck_GetTargetObject(Kart(0)), Kart(1));
    MachineGun_Fire(Kart(0), 0, 0);
    EXPECT_LT(Data(1)->health, 100.0f);
    EXPECT_FLOAT_EQ(Data(0)->health, 100.0f);

    // A shielded target shows the sparks but keeps its health.
    const f32 before = Data(1)->health;
    Data(1)->shieldUp = 1;
    MachineGun_Fire(Kart(0), 0, 0);
    EXPECT_EQ(Data(1)->health, before);
}

TEST_F(KartWeaponsTest, TheMachineGunWithoutATargetHitsNobody) {
    StartRace(2);
    PlaceKart(0, {0.0f, 0.6f, 0.0f});
    PlaceKart(1, {0.0f, 0.6f, -15.0f});  // behind
    Run(0.5f);
    // Forces a fresh choice with the other kart 15 behind, so the null target is a decision and
    // not a choice still pending.
    Data(0)->retargetCountdown = 0;
    Run(1.0f / 30.0f);
    EXPECT_EQ(Truck_GetTargetObject(Kart(0)), nullptr);
    MachineGun_Fire(Kart(0), 0, 0);
    EXPECT_FLOAT_EQ(Data(1)->health, 100.0f);
}

}  // namespace
