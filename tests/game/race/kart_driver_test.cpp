#include "game/race/kart/truckdriveranim.h"

#include <gtest/gtest.h>

namespace {

// The priorities of the driver's animations: a wreck or a fare's end over
// everything, a knock over a stunt, the steering pose over the looks round.
TEST(KartDriver, AnimationsRankByPriority) {
    struct Case {
        u32 n, priority;
    } cases[] = {{0, 10}, {3, 10}, {4, 20}, {5, 100}, {6, 100}, {7, 50}, {8, 1000}, {9, 0},
                 {28, 0}, {29, 1000}, {32, 1000}, {33, 0}};
    for (const Case& c : cases) EXPECT_EQ(Truck_DriverAnimPriority(c.n), c.priority) << c.n;
}

// On a two-second pose track straight ahead is at 1 s, full left lock at 0
// and full right lock at 2; a hair of steering from the very start of the
// track counts as straight ahead.
TEST(KartDriver, SteeringPoseFollowsTheWheel) {
    struct Case {
        f32 s, poseTime, target;
    } cases[] = {{0.0f, 1.0f, 1.0f}, {1.0f, 1.0f, 0.0f}, {-1.0f, 1.0f, 2.0f}, {0.5f, 0.3f, 0.5f},
                 {0.005f, 0.005f, 1.0f}, {0.005f, 0.5f, 0.995f}};
    for (const Case& c : cases) EXPECT_FLOAT_EQ(Truck_PoseTarget(2.0f, c.s, c.poseTime), c.target) << c.s;
}

}  // namespace
