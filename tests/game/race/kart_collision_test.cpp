#include <gtest/gtest.h>

#include "engine/objects/gameobject.h"
#include "engine/physics/physicsbody.h"
#include "game/race/kart/truck.h"
#include "game/race/kart/truckdata.h"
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
