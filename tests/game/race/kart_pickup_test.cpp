/*
 * Runs the kart's pickup and damage rules on bare TruckData records, with no world or kart object
 * behind them. The functions change the record in place and return what the caller has to act on,
 * such as a flash, event bits, a number of stars or a damage level. The two halves meet in the
 * record: the shield flag and invincibility time that the pickup functions change also decide
 * whether a kart can be hit.
 */
#include "game/race/kart/truckpickup.h"

#include <gtest/gtest.h>

#include <cmath>

#include "game/race/kart/truckdamage.h"
#include "game/race/kart/truckdata.h"

namespace {

TEST(KartPickup, EffectsByKind) {
    // Every row starts from 10 stars, 5 money, 40 health and 0.1 water. An amount of 0 stands for
    // a default: one star, one money or 10 health. A repair of 90 stops at 100 health instead of
    // reaching 130, and the unknown kind 9 changes none of the four values yet still flashes in
    // the star's colour.
    struct Case {
        u32 kind, amount;
        u32 stars, money;
        f32 health, water;
        u32 flash;
        f32 red, green, blue;
    } cases[] = {
        {PICKUP_STAR, 0, 11, 5, 40, 0.1f, 1, 1, 1, 0},
        {PICKUP_STAR, 4, 14, 5, 40, 0.1f, 1, 1, 1, 0},
        {PICKUP_MONEY, 0, 10, 6, 40, 0.1f, 1, 0.5f, 0.5f, 0.5f},
        {PICKUP_REPAIR, 0, 10, 5, 50, 0.1f, 0, 0, 0, 0},
        {PICKUP_REPAIR, 90, 10, 5, 100, 0.1f, 0, 0, 0, 0},
        {PICKUP_SERVICE, 0, 10, 5, 100, 0.2f, 0, 0, 0, 0},
        {9, 3, 10, 5, 40, 0.1f, 1, 1, 1, 0},
    };
    for (const Case& c : cases) {
        TruckData data = {};
        data.stars = 10;
        data.money = 5;
        data.health = 40.0f;
        data.water = 0.1f;
        const PickupFlash flash = Truck_ApplyPickupData(&data, c.kind, c.amount);
        EXPECT_EQ(data.stars, c.stars) << c.kind;
        EXPECT_EQ(data.money, c.money) << c.kind;
        EXPECT_FLOAT_EQ(data.health, c.health) << c.kind;
        EXPECT_FLOAT_EQ(data.water, c.water) << c.kind;
        EXPECT_EQ(flash.show, c.flash) << c.kind;
        // Rows without a flash carry zeros as filler, so their colours are not compared.
        if (c.flash) {
            EXPECT_EQ(flash.colour[0], c.red) << c.kind;
            EXPECT_EQ(flash.colour[1], c.green) << c.kind;
            EXPECT_EQ(flash.colour[2], c.blue) << c.kind;
        }
    }
    TruckData data = {};
    // Stars stop at 9999, where 9998 + 5 would give 10003.
    data.stars = 9998;
    Truck_ApplyPickupData(&data, PICKUP_STAR, 5);
    EXPECT_EQ(data.stars, 9999u);
}

TEST(KartPickup, TurboLevels) {
    TruckData data = {};
    u32 levels[4];
    // The first turbo gives level 0, and each repeat while turbo is still the held pickup adds
    // one, up to 2.
    for (u32& level : levels) {
        Truck_ApplyPickupData(&data, PICKUP_TURBO, 0);
        level = data.turboLevel;
    }
    EXPECT_EQ(levels[0], 0u);
    EXPECT_EQ(levels[1], 1u);
    EXPECT_EQ(levels[2], 2u);
    EXPECT_EQ(levels[3], 2u);
    // Another held pickup in between starts the count again.
    data.heldPickup = PICKUP_NONE;
    Truck_ApplyPickupData(&data, PICKUP_TURBO, 0);
    EXPECT_EQ(data.turboLevel, 0u);
    EXPECT_EQ(data.heldPickup, static_cast<u32>(PICKUP_TURBO));
}

TEST(KartPickup, TurboStartAndTimers) {
    TruckData data = {};
    data.turboTime = 0.7f;
    data.shieldUp = 1;
    // The refused start must leave the time alone: had it also added its 2 seconds, the second
    // call would end at 4 instead of 2.
    EXPECT_EQ(Truck_StartTurboData(&data, 0, 2.0f, 90.0f), 0u);
    EXPECT_EQ(Truck_StartTurboData(&data, 1, 2.0f, 90.0f), 1u);
    EXPECT_EQ(data.turboTime, 2.0f);  // trunc(0.7 + 2.0)
    EXPECT_EQ(data.shieldUp, 0u);
    EXPECT_EQ(data.turboSpeed, 90.0f);

    data.invincibleTime = 0.05f;
    u32 events = 0;
    // Sixty frames of 0.04 make 2.4 seconds, enough to outlast both the 2 second turbo and the
    // 0.05 of invincibility. The events come back frame by frame, so they are gathered with OR;
    // the last argument is the speed that the turbo falls back to.
    for (u32 frame = 0; frame < 60; ++frame) events |= Truck_UpdatePickupTimersData(&data, 0.04f, 45.0f);
    EXPECT_EQ(data.turboTime, 0.0f);
    EXPECT_EQ(data.invincibleTime, 0.0f);
    EXPECT_EQ(data.turboSpeed, 45.0f);
    EXPECT_EQ(events, static_cast<u32>(PICKUP_TURBO_ENDED | PICKUP_HIDE_INVINCIBLE | PICKUP_HIDE_SHIELD));
}

TEST(KartPickup, StarsFlyOutInACircle) {
    TruckData data = {};
    data.stars = 3;
    const Vector3d at = {0.0f, 0.0f, 1.0f};
    Vector3d offsets[TRUCK_MAX_DROP], velocities[TRUCK_MAX_DROP];
    // Ten are asked for but only three are held, so three are dropped and taken off the record.
    ASSERT_EQ(Truck_TakeStarsToDrop(&data, 10, &at, offsets, velocities), 3u);
    EXPECT_EQ(data.stars, 0u);
    for (u32 i = 0; i < 3; ++i) {
        EXPECT_FLOAT_EQ(offsets[i].y, 5.0f);
        EXPECT_NEAR(std::hypot(offsets[i].x, offsets[i].z), 5.0f, 1e-4f);
        EXPECT_NEAR(velocities[i].x, offsets[i].x * 1.75f, 1e-5f);
        const Vector3d& next = offsets[(i + 1) % 3];
        // Both offsets are 5 long on the ground plane, so their dot product over 25 is the cosine
        // of the angle between them. The index wraps so that the last star is also measured
        // against the first.
        const f32 cosine = (offsets[i].x * next.x + offsets[i].z * next.z) / 25.0f;
        EXPECT_NEAR(cosine, -0.5f, 1e-4f);  // 120 degrees apart
    }
    EXPECT_EQ(Truck_TakeStarsToDrop(&data, 10, &at, offsets, velocities), 0u);
    data.stars = 4;
    EXPECT_EQ(Truck_TakeStarsToDrop(&data, 0, &at, offsets, velocities), 0u);
    EXPECT_EQ(data.stars, 4u);
}

TEST(KartDamage, Vulnerability) {
    TruckData base = {};
    EXPECT_EQ(Truck_IsVulnerableData(&base), 1u);
    // Each copy differs from the vulnerable base in one field, which shows that each condition
    // protects the kart by itself.
    TruckData shielded = base, invincible = base, cooling = base, weapon = base, finished = base;
    shielded.shieldUp = 1;
    invincible.invincibleTime = 1.0f;
    cooling.hitCooldown = 0.5f;
    weapon.shieldWeaponActive = 1;
    finished.controlKind = TRUCK_FINISHED;
    for (const TruckData* d : {&shielded, &invincible, &cooling, &weapon, &finished})
        EXPECT_EQ(Truck_IsVulnerableData(d), 0u);
}

TEST(KartDamage, ImpactZones) {
    // Above the cutoff, damage is s times the multiplier: 20 * 2 = 40 for a wall and 10 * 3 = 30
    // for a kart. Upside down only a quarter is left, 10 of 40. A landing needs both the surface
    // and the kart facing up, and does no damage; a moving path makes the kart sound without harm.
    struct Case {
        const char* what;
        u32 kind;
        f32 s, normalY, upY;
        f32 damage;
        u32 sound, landing;
    } cases[] = {
        {"landing, hard", IMPACT_SCENERY, 40.0f, 0.9f, 0.9f, 0.0f, IMPACT_SOUND_LAND, 1},
        {"landing, soft", IMPACT_SCENERY, 1.0f, 0.9f, 0.9f, 0.0f, IMPACT_SOUND_NONE, 1},
        {"wall", IMPACT_SCENERY, 20.0f, 0.0f, 1.0f, 40.0f, IMPACT_SOUND_GROUND, 0},
        {"wall, upside down", IMPACT_SCENERY, 20.0f, 0.0f, -0.9f, 10.0f, IMPACT_SOUND_GROUND, 0},
        {"roof on the road", IMPACT_SCENERY, 20.0f, 0.9f, -0.9f, 10.0f, IMPACT_SOUND_GROUND, 0},
        {"wall, below the cutoff", IMPACT_SCENERY, 4.0f, 0.0f, 1.0f, 0.0f, IMPACT_SOUND_NONE, 0},
        {"kart", IMPACT_KART, 10.0f, 0.0f, 1.0f, 30.0f, IMPACT_SOUND_KART, 0},
        {"kart, gentle", IMPACT_KART, 4.0f, 0.0f, 1.0f, 0.0f, IMPACT_SOUND_NONE, 0},
        {"moving path", IMPACT_ANIM_PATH, 10.0f, 0.0f, 1.0f, 0.0f, IMPACT_SOUND_KART, 0},
    };
    for (const Case& c : cases) {
        const f32 cutoff = c.kind == IMPACT_KART ? 5.0f : 5.0f;
        const f32 multiplier = c.kind == IMPACT_KART ? 3.0f : 2.0f;
        const TruckImpact impact = Truck_ClassifyImpact(c.kind, c.s, c.normalY, c.upY, 20.0f, cutoff, multiplier);
        EXPECT_FLOAT_EQ(impact.damage, c.damage) << c.what;
        EXPECT_EQ(impact.sound, c.sound) << c.what;
        EXPECT_EQ(impact.landing, c.landing) << c.what;
        EXPECT_LE(impact.volume, 1.0f) << c.what;
    }
}

TEST(KartDamage, HealthLevelsAndWreck) {
    TruckData data = {};
    data.health = 100.0f;
    // Health goes 100, 60, 40, 25 over the three hits, and the returned level rises 0, 1, 2 with
    // it.
    EXPECT_EQ(Truck_TakeDamage(&data, 40.0f, 1), 0u);
    EXPECT_FLOAT_EQ(data.damageFlash, 2.0f);
    EXPECT_EQ(Truck_TakeDamage(&data, 20.0f, 0), 1u);
    EXPECT_EQ(Truck_TakeDamage(&data, 15.0f, 0), 2u);
    EXPECT_EQ(Truck_CheckWreckData(&data, 1, 1), 0u);  // 25 left
    Truck_TakeDamage(&data, 30.0f, 0);
    EXPECT_EQ(Truck_CheckWreckData(&data, 1, 1), 1u);
    // The wreck lifts health far above zero, which keeps the next check from exploding the kart
    // again.
    EXPECT_EQ(data.health, 1000.0f);
    EXPECT_EQ(Truck_CheckWreckData(&data, 1, 1), 0u);  // explodes once
    EXPECT_EQ(data.explosionCount, 1u);
    data.health = -5.0f;
    EXPECT_EQ(Truck_CheckWreckData(&data, 0, 1), 0u);  // damage off: whole again
    EXPECT_EQ(data.health, 100.0f);
}

}  // namespace
