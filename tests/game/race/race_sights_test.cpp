// What a race on Meadow shows at its end: the winner's driver celebrating
// over the line.
#include <gtest/gtest.h>

#include "engine/objects/gameobject.h"
#include "engine/scene/animinstance.h"
#include "game/race/kart/truck.h"
#include "game/race/kart/truckdata.h"
#include "game/race/kart/truckdriveranim.h"
#include "game/race/players.h"
#include "game/race/racingline.h"
#include "game/race/truckmain.h"
#include "raceview_fixture.h"

namespace {

class RaceSightsTest : public RaceViewTest {
protected:
    static GameObject* Kart(u32 slot) { return Players_GetRecord(slot)->kart; }
    static TruckData* Data(u32 slot) { return Truck_GetData(Kart(slot)); }
};

// The first kart over the line wins, and its driver celebrates: the
// celebration's track plays on from the finish. The kart that finishes
// after it plays none.
TEST_F(RaceSightsTest, TheWinnersDriverCelebratesOverTheLine) {
    StartRace(1, 2);
    Run(7.0f);
    ASSERT_EQ(TruckMain_GetState()->racePhase, u32{PHASE_RACING});
    Data(0)->waypointCounter = RacingLine_GetRaceTotal();
    Run(0.04f);
    ASSERT_TRUE(Truck_IsFinished(Kart(0)));
    EXPECT_EQ(Data(0)->driverAnim, u32{DRIVER_CELEBRATE});
    Data(1)->waypointCounter = RacingLine_GetRaceTotal();
    Run(0.04f);
    ASSERT_TRUE(Truck_IsFinished(Kart(1)));
    EXPECT_NE(Data(1)->driverAnim, u32{DRIVER_CELEBRATE}) << "only the winner celebrates";
    Run(0.6f);
    EXPECT_EQ(Kart(0)->animation->current, i32{DRIVER_CELEBRATE}) << "the celebration's track plays";
    EXPECT_GT(AnimInstance_GetTime(Kart(0)->animation), 0.5f);
}

}  // namespace
