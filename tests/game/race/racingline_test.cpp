/*
 * Checks the racing line on small hand-made layouts in the flat x/z plane, whose lengths and bends
 * can be worked out by hand. Tests add waypoints, call RacingLine_Finish where they need the
 * values derived from neighbouring waypoints, and read the results back. The line and the game
 * settings are shared global state, so the fixture resets them before each test.
 */
#include "game/race/racingline.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "game/frontend/gamestate.h"
#include "game/frontend/racesetup.h"

namespace {

class RacingLineTest : public testing::Test {
protected:
    void SetUp() override {
        GameState_Clear();
        RaceSetup_Reset();
        Game_SetRaceDirection(1);
        // The lap total in SharesMeasureTheLap rests on these 3 laps.
        Game_SetLapCount(3);
        RacingLine_Reset();
    }
    void TearDown() override { RacingLine_Free(); }

    // The slot comes from `index`, not from the digits in the name, so the default name needs no
    // number and carries no tuning values.
    static void Add(u32 index, f32 x, f32 z, const char* name = "__Waypoint") {
        const Vector3d p = {x, 0.0f, z};
        RacingLine_AddWaypoint(&p, index, 0, name);
    }
};

TEST_F(RacingLineTest, TuningValuesRideInTheNodeName) {
    struct Case {
        const char* name;
        f32 halfWidth, cornerDistance, cornerSpeed, fullSpeed;
    };
    // The first piece after the number is a full width, stored halved: 12 gives 6. Text that is
    // not a number reads as 0. RacingLine_Finish is not called, so a missing piece shows as 0 and
    // not as a default taken from the bend.
    const Case cases[] = {
        {"__Waypoint7_12_30_0.4_0.9", 6.0f, 30.0f, 0.4f, 0.9f},
        {"__Waypoint7_12", 6.0f, 0.0f, 0.0f, 0.0f},
        {"__Waypoint7", 0.0f, 0.0f, 0.0f, 0.0f},
        {"__Waypoint7__30", 0.0f, 30.0f, 0.0f, 0.0f},  // an empty piece is kept
        {"__Waypoint7_x_y", 0.0f, 0.0f, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case refills slot 7 without a reset, so values left by the case before must be
        // overwritten, zeros included.
        Add(7, 1.0f, 2.0f, c.name);
        const RacingLineWaypoint* w = RacingLine_GetWaypoint(7);
        EXPECT_FLOAT_EQ(RacingLine_GetHalfWidth(w), c.halfWidth);
        EXPECT_FLOAT_EQ(RacingLine_GetCornerDistance(w), c.cornerDistance);
        EXPECT_FLOAT_EQ(RacingLine_GetCornerSpeedFactor(w), c.cornerSpeed);
        EXPECT_FLOAT_EQ(RacingLine_GetFullSpeedFactor(w), c.fullSpeed);
        EXPECT_FLOAT_EQ(RacingLine_GetPosition(w)->x, 1.0f);
        EXPECT_FLOAT_EQ(RacingLine_GetPosition(w)->z, 2.0f);
        EXPECT_EQ(w->index, 7u);
        EXPECT_EQ(w->flags & WAYPOINT_FILLED, WAYPOINT_FILLED);
    }
}

// Defaults from the bend at the waypoint: the middle waypoint of each loop.
TEST_F(RacingLineTest, DefaultsFollowTheBend) {
    struct Case {
        const char* what;
        Vector3d previous, here, next;
        f32 cornerSpeed, cornerDistance, fullSpeed;
    };
    // The expected numbers fit the cosine c between the arriving and leaving legs: corner speed (1
    // + c) / 2 but at least 0.1, corner distance 20 * (1 - c). For the right angle c is 0, giving
    // 0.5 and 20; for the hairpin c is -1, giving 0.1 and 40. Full speed fits a tenth of the
    // distance to the next waypoint, at most 1: 8 gives 0.8.
    const Case cases[] = {
        {"straight", {0, 0, 0}, {0, 0, 10}, {0, 0, 25}, 1.0f, 0.0f, 1.0f},  // 15 to the next: 1.5 clamped
        {"hairpin", {0, 0, 0}, {0, 0, 10}, {0, 0, 5}, 0.1f, 40.0f, 0.5f},
        {"right angle", {0, 0, 0}, {0, 0, 10}, {8, 0, 10}, 0.5f, 20.0f, 0.8f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RacingLine_Reset();
        RacingLine_AddWaypoint(&c.previous, 0, 0, "__Waypoint0");
        RacingLine_AddWaypoint(&c.here, 1, 0, "__Waypoint1");
        RacingLine_AddWaypoint(&c.next, 2, 0, "__Waypoint2");
        RacingLine_Finish();
        const RacingLineWaypoint* w = RacingLine_GetWaypoint(1);
        EXPECT_NEAR(RacingLine_GetCornerSpeedFactor(w), c.cornerSpeed, 1e-5f);
        EXPECT_NEAR(RacingLine_GetCornerDistance(w), c.cornerDistance, 1e-4f);
        EXPECT_NEAR(RacingLine_GetFullSpeedFactor(w), c.fullSpeed, 1e-5f);
        // The direction is that of the leg arriving from the previous waypoint, so it is +z in all
        // three cases wherever the next one lies.
        EXPECT_NEAR(RacingLine_GetDirection(w)->z, 1.0f, 1e-6f);
        EXPECT_NEAR(RacingLine_GetLateral(w)->x, -1.0f, 1e-6f);  // direction x up
    }
}

TEST_F(RacingLineTest, SharesMeasureTheLap) {
    // A 30 x 10 rectangle: sides of 30, 10, 30, 10.
    Add(0, 0, 0), Add(1, 0, 30), Add(2, 10, 30), Add(3, 10, 0);
    RacingLine_Finish();
    // 4 waypoints times 3 laps.
    EXPECT_EQ(RacingLine_GetRaceTotal(), 12u);
    // A waypoint's share is the leg that arrives at it, over the perimeter of 80. Waypoint 0
    // therefore gets the closing side of 10 from waypoint 3, and waypoint 1 the side of 30.
    const f32 shares[] = {10.0f / 80, 30.0f / 80, 10.0f / 80, 30.0f / 80};
    // The start share is the sum of the shares of the waypoints before: 0, 0.125, 0.5, 0.625.
    f32 start = 0.0f;
    for (u32 i = 0; i < 4; ++i) {
        const RacingLineWaypoint* w = RacingLine_GetWaypoint(i);
        EXPECT_NEAR(RacingLine_GetShare(w), shares[i], 1e-6f) << i;
        EXPECT_NEAR(RacingLine_GetStartShare(w), start, 1e-6f) << i;
        start += shares[i];
    }
}

TEST_F(RacingLineTest, IndicesWrapInTheRaceDirection) {
    for (u32 i = 0; i < 5; ++i) Add(i, static_cast<f32>(i), 0);
    struct Case {
        i32 direction;
        u32 index, next, previous;
    };
    // Both ends of a five-waypoint line, each way round. Driving backwards, the next after 0 is 4,
    // where a plain unsigned subtraction would run below zero.
    const Case cases[] = {{1, 0, 1, 4}, {1, 4, 0, 3}, {-1, 0, 4, 1}, {-1, 4, 3, 0}};
    for (const Case& c : cases) {
        Game_SetRaceDirection(c.direction);
        EXPECT_EQ(RacingLine_NextIndex(c.index), c.next) << c.direction << " " << c.index;
        EXPECT_EQ(RacingLine_PreviousIndex(c.index), c.previous) << c.direction << " " << c.index;
    }
}

TEST_F(RacingLineTest, BadIndicesNeverWriteOutsideTheLine) {
    Add(0, 0, 0), Add(1, 0, 10), Add(2, 10, 10);
    Add(2, 10, 12);  // a repeated index counts once
    EXPECT_EQ(RacingLine_GetCount(), 3u);
    const Vector3d p = {0, 0, 0};
    testing::internal::CaptureStderr();
    // An index equal to the limit is already refused: the call returns 0, names the node on stderr
    // and leaves the count alone.
    EXPECT_EQ(RacingLine_AddWaypoint(&p, RACINGLINE_MAX_WAYPOINTS, 0, "__Waypoint150"), 0u);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("__Waypoint150"), std::string::npos);
    EXPECT_EQ(RacingLine_GetCount(), 3u);
    // The repeated index 2 replaced the earlier position, so z is 12 and not 10.
    EXPECT_FLOAT_EQ(RacingLine_GetWaypoint(2)->position.z, 12.0f);
}

TEST_F(RacingLineTest, AGapLeavesTheRawValues) {
    Add(0, 0, 0), Add(2, 10, 10);
    // The count follows the highest index, not the number of waypoints added: two were added here,
    // yet it is 3.
    EXPECT_EQ(RacingLine_GetCount(), 3u);  // waypoint 1 is missing
    testing::internal::CaptureStderr();
    RacingLine_Finish();
    EXPECT_NE(testing::internal::GetCapturedStderr().find("missing"), std::string::npos);
    EXPECT_FLOAT_EQ(RacingLine_GetWaypoint(0)->share, 0.0f);
    EXPECT_FLOAT_EQ(RacingLine_GetWaypoint(0)->direction.z, 0.0f);
}

// Coincident waypoints and a line of one have no length: no NaN comes out.
TEST_F(RacingLineTest, ZeroLengthsGiveFiniteValues) {
    // A single waypoint whose only leg leads back to itself, two at one spot so that the whole lap
    // is 0 long, and a zero leg among real ones.
    const std::vector<std::vector<f32>> lines = {{5}, {5, 5}, {0, 0, 10}};
    for (const auto& zs : lines) {
        RacingLine_Reset();
        for (u32 i = 0; i < zs.size(); ++i) Add(i, 0.0f, zs[i]);
        RacingLine_Finish();
        for (u32 i = 0; i < zs.size(); ++i) {
            const RacingLineWaypoint* w = RacingLine_GetWaypoint(i);
            for (f32 v : {w->direction.x, w->direction.z, w->lateral.x, w->toNext.z, w->share, w->cornerSpeedFactor})
                EXPECT_TRUE(std::isfinite(v)) << zs.size() << " " << i;
            // Finite is not enough: a zero vector would pass the check above, but the direction
            // must have unit length even where the leg has none.
            EXPECT_NEAR(Vector3d_Length(&w->direction), 1.0f, 1e-5f);
        }
    }
}

TEST_F(RacingLineTest, FindNearestPicksTheWaypointAhead) {
    // A 40 x 40 square.
    Add(0, 0, 0), Add(1, 0, 40), Add(2, 40, 40), Add(3, 40, 0);
    RacingLine_Finish();
    struct Case {
        Vector3d point;
        u32 expected;
    };
    // The answer is the waypoint at the end of the side the point lies beside, not the closest
    // one: (0, 0) is about 10 from the point (1, 10) and (0, 40) about 30, yet 1 is expected. The
    // last point lies beside the closing side from 3, so the answer wraps to 0.
    const Case cases[] = {{{1, 0, 10}, 1}, {{30, 0, 41}, 2}, {{39, 0, 5}, 3}, {{20, 0, -1}, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(RacingLine_GetIndex(RacingLine_FindNearest(&c.point)), c.expected)
            << c.point.x << "," << c.point.z;
    }
}

}  // namespace
