#include <gtest/gtest.h>

#include "engine/objects/gameobject.h"
#include "engine/physics/physicsbody.h"
#include "game/race/kart/truck.h"
#include "game/race/kart/truckdata.h"
#include "weapons_fixture.h"

namespace {

// A kart thrown at another one standing in its way: a knock harder than the
// other kart's OtherVehicleNRVCutoff (5, the default) costs health by its
// OtherVehicleCollisionDamage (10) x the impact speed; a gentle one costs
// none.
TEST_F(WeaponsTest, AKnockAgainstAnotherKartDamagesTheKartByItsSpeed) {
    StartRace(2);
    struct Case {
        f32 speed;
        bool damaged;
    } cases[] = {{3.0f, false}, {7.0f, true}};
    for (const Case& c : cases) {
        PlaceKart(0, {0.0f, 0.7f, 0.0f});
        PlaceKart(1, {0.0f, 0.7f, 3.5f});
        TruckData* data = Truck_GetData(Kart(0));
        ASSERT_NE(data, nullptr);
        data->health = 100.0f;
        data->hitCooldown = 0.0f;
        const f32 velocity[3] = {0.0f, 0.0f, c.speed};
        Physics_SetLinearVelocity(Kart(0)->body, velocity);
        Run(2.0f);
        if (c.damaged) {
            // At least one report of the impact above the cutoff: 10 x 7.
            EXPECT_LT(data->health, 100.0f - 10.0f * 6.0f) << c.speed;
        } else {
            EXPECT_EQ(data->health, 100.0f) << c.speed;
        }
    }
}

}  // namespace
