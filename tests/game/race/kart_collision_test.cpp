#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "engine/core/blockpool.h"
#include "engine/objects/collisionevents.h"
#include "engine/objects/gameobject.h"
#include "engine/physics/physicsbody.h"
#include "engine/platform/sound.h"
#include "engine/platform/soundbank.h"
#include "game/race/kart/truck.h"
#include "game/race/kart/truckdata.h"
#include "game/race/truckmain.h"
#include "weapons_fixture.h"

namespace {

// A kart thrown at what stands in its way: another kart, or a rock of the
// scenery (a fixed ball of radius 3 half sunk in the floor, its front at
// z = 27). A knock harder than the cutoff (the other kart's
// OtherVehicleNRVCutoff, 5 by default; against the scenery the kart's own
// DamageNRVCutoff, 10) costs health by the impact speed (x the other
// kart's OtherVehicleCollisionDamage, 2 in the sample karts; against the
// scenery x the kart's DamageNRVMultiplier, 0.25); a gentle one costs none.
TEST_F(WeaponsTest, AKnockDamagesTheKartByItsSpeed) {
    Describe("rock", "        PhysicalModel = SPHERE 3\n        Mass = 0\n        Constructor = Ground_Constructor\n"
                     "        Destructor = Ground_Destructor\n");
    StartRace(2, {{"rock", 0.0f, 0.0f, 30.0f}});
    struct Case {
        const char* what;
        bool rock;
        f32 speed;
        f32 mostHealthLeft;
    } cases[] = {
        {"kart, gentle", false, 3.0f, 100.0f},
        {"kart", false, 7.0f, 100.0f - 2.0f * 5.0f},
        {"rock, gentle", true, 8.0f, 100.0f},
        {"rock", true, 16.0f, 100.0f - 0.25f * 12.0f},
    };
    for (const Case& c : cases) {
        // Against the other kart 3.5 ahead, or the rock with that kart aside.
        PlaceKart(0, {0.0f, 0.7f, c.rock ? 23.5f : 0.0f});
        PlaceKart(1, c.rock ? Vector3d{40.0f, 0.7f, 0.0f} : Vector3d{0.0f, 0.7f, 3.5f});
        TruckData* data = Truck_GetData(Kart(0));
        ASSERT_NE(data, nullptr);
        data->health = 100.0f;
        data->hitCooldown = 0.0f;
        const f32 velocity[3] = {0.0f, 0.0f, c.speed};
        Physics_SetLinearVelocity(Kart(0)->body, velocity);
        Run(2.0f);
        if (c.mostHealthLeft < 100.0f) {
            EXPECT_LT(data->health, c.mostHealthLeft) << c.what;
        } else {
            EXPECT_EQ(data->health, 100.0f) << c.what;
        }
    }
}

}  // namespace

namespace {

// The one-shot sounds each contact of a kart starts in its own Collision
// callback: the sounds before it are stopped, those after it counted.
struct ContactSounds {
    ObjectCollision collision = nullptr;
    std::vector<u32> counts;
} contactSounds;

void CountContactSounds(GameObject* kart, GameObject* other, u32 side) {
    Sound_StopAll(nullptr, nullptr);
    contactSounds.collision(kart, other, side);
    u32 started = 0;
    Sound_StopAll([](Sound*, void* n) { ++*static_cast<u32*>(n); }, &started);
    if (Object_GetCollisionKind() == COLLISION_CONTACT) contactSounds.counts.push_back(started);
}

// The knocks above with sound on the null output: the sample karts' sounds
// load with the race.
class KnockSoundTest : public WeaponsTest {
protected:
    void SetUp() override {
        WeaponsTest::SetUp();
        Sound_Init();
        ASSERT_EQ(Sound_IsAvailable(), 1u);
        SoundBank_Init();
    }
    void TearDown() override {
        TruckMain_Shutdown(nullptr);
        SoundBank_Shutdown();
        Sound_Shutdown();
        WeaponsTest::TearDown();
    }
};

// A knock plays one sound: its kind's variant, or the plain "Hit" when the
// kart has no variants (its file names none), never both. Kart 0 is thrown
// down onto a ground pad (a landing), at kart 1 and at the rock.
TEST_F(KnockSoundTest, AKnockPlaysOneSound) {
    Describe("rock", "        PhysicalModel = SPHERE 3\n        Mass = 0\n        Constructor = Ground_Constructor\n"
                     "        Destructor = Ground_Destructor\n");
    StartRace(2, {{"rock", 0.0f, 0.0f, 30.0f}, AddGroundPad(60.0f, -10.0f, 80.0f, 10.0f)});
    struct Case {
        const char* what;
        Vector3d at, other;
        f32 velocity[3];
    } cases[] = {
        {"landing", {70.0f, 3.0f, 0.0f}, {40.0f, 0.7f, 0.0f}, {0.0f, -25.0f, 0.0f}},
        {"kart", {0.0f, 0.7f, 0.0f}, {0.0f, 0.7f, 3.5f}, {0.0f, 0.0f, 7.0f}},
        {"rock", {0.0f, 0.7f, 23.5f}, {40.0f, 0.7f, 0.0f}, {0.0f, 0.0f, 16.0f}},
    };
    TruckData* data = Truck_GetData(Kart(0));
    ASSERT_NE(data, nullptr);
    contactSounds.collision = Kart(0)->collision;
    Kart(0)->collision = CountContactSounds;
    for (const bool variants : {true, false}) {
        if (!variants) {
            // Kart 0's nine variants get an id no sound is played by.
            BlockPool_Iterate(
                SoundBank_GetPool(),
                [](void* block, void* arg) -> u32 {
                    auto* entry = static_cast<SoundBankEntry*>(block);
                    const u32 first = Truck_VehicleSoundId(*static_cast<u32*>(arg), TRUCK_SOUND_HIT_TRUCK);
                    if (entry->id >= first && entry->id < first + 9) entry->id = ~0u;
                    return 0;
                },
                &data->slot);
            ASSERT_EQ(SoundBank_Has(Truck_VehicleSoundId(data->slot, TRUCK_SOUND_HIT_LAND)), 0u);
        }
        for (const Case& c : cases) {
            PlaceKart(0, c.at);
            PlaceKart(1, c.other);
            data->health = 100.0f;
            data->hitCooldown = 0.0f;
            Physics_SetLinearVelocity(Kart(0)->body, c.velocity);
            contactSounds.counts.clear();
            Run(2.0f);
            const std::vector<u32>& counts = contactSounds.counts;
            ASSERT_FALSE(counts.empty()) << c.what;
            EXPECT_NE(std::count(counts.begin(), counts.end(), 1u), 0) << c.what << (variants ? "" : ", Hit");
            EXPECT_EQ(*std::max_element(counts.begin(), counts.end()), 1u) << c.what << (variants ? "" : ", Hit");
        }
    }
    Kart(0)->collision = contactSounds.collision;
}

}  // namespace
