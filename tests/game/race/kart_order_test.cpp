/*
 * Checks the finishing order, a single record for the whole module, and the control block that
 * lives beside it. Places count from 0 and hold racer slots, with -1 for an empty place.
 * Registering before each case and unregistering after it gives every case a fresh module.
 */
#include "game/race/kart/truckorder.h"

#include <gtest/gtest.h>

#include "engine/core/hash.h"

namespace {

class KartOrderTest : public ::testing::Test {
protected:
    void SetUp() override { Truck_Register(); }
    void TearDown() override { Truck_Unregister(); }
};

TEST_F(KartOrderTest, FreshModule) {
    RaceControls* controls = Truck_GetRaceControls();
    ASSERT_NE(controls, nullptr);
    EXPECT_EQ(controls->nitroHash, Hash_String("NITRO", 1, 1));
    for (u32 place = 0; place < RACE_MAX_RACERS; ++place) EXPECT_EQ(Truck_GetFinisher(place), -1);
    EXPECT_EQ(Truck_GetPreviousPlace(5, 8), 5u);
    EXPECT_EQ(Truck_GetPlace(5, 8), TRUCK_NOT_PLACED);
}

TEST_F(KartOrderTest, FinishingOrder) {
    EXPECT_EQ(Truck_AddFinisher(3), 0u);
    EXPECT_EQ(Truck_AddFinisher(1), 1u);
    // The count bounds the lookup: slot 1 is second of 4 but not placed with a count of 1, while a
    // count of 400 still finds slot 3.
    struct Case {
        u32 slot, count, place;
    } cases[] = {{3, 4, 0}, {1, 4, 1}, {0, 4, TRUCK_NOT_PLACED}, {1, 1, TRUCK_NOT_PLACED},
                 {3, 0, TRUCK_NOT_PLACED}, {3, 400, 0}};
    for (const Case& c : cases) EXPECT_EQ(Truck_GetPlace(c.slot, c.count), c.place) << c.slot << " of " << c.count;
    Truck_KeepFinishOrder();
    Truck_ClearFinishOrder();
    EXPECT_EQ(Truck_GetFinisherCount(), 0u);
    EXPECT_EQ(Truck_GetPreviousPlace(1, 4), 1u);
    EXPECT_EQ(Truck_GetPlace(1, 4), TRUCK_NOT_PLACED);
    Truck_SetFinisher(99, 2);  // out of range: ignored
    EXPECT_EQ(Truck_GetFinisher(99), -1);
    // The clear above emptied the order, so these entries fill it exactly and one more finisher is
    // refused.
    for (u32 i = 0; i < RACE_MAX_RACERS; ++i) Truck_AddFinisher(i);
    EXPECT_EQ(Truck_AddFinisher(0), TRUCK_NOT_PLACED);
}

TEST_F(KartOrderTest, ClearingControlsKeepsTheOrder) {
    RaceControls* controls = Truck_GetRaceControls();
    Truck_AddFinisher(2);
    controls->accelerate = 1;
    controls->analogSteer = -0.5f;
    Truck_ClearControls();
    EXPECT_EQ(controls->accelerate, 0u);
    EXPECT_EQ(controls->analogSteer, 0.0f);
    EXPECT_EQ(Truck_GetFinisher(0), 2);
}

}  // namespace
