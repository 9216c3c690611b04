#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "game/race/camerachase.h"
#include "game/race/fixedcamera.h"

namespace {

// A kart at the origin facing +z.
const CameraKart kKart = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}};
const Vector3d kOffset = {0, 4.5f, -8.0f}, kInterest = {0, 4.0f, 2.8f};

TEST(ChaseCamera, ClosesOnItsOffsetPointFrameByFrame) {
    // From 20 behind the offset point at 2 per second: each frame keeps
    // 1 - dt x 2 of the gap.
    struct Case {
        f32 dt;
        u32 frames;
        f32 gap;
    } cases[] = {
        {0.02f, 1, 20.0f * 0.96f},
        {0.02f, 10, 20.0f * std::pow(0.96f, 10.0f)},
        {0.1f, 5, 20.0f * std::pow(0.8f, 5.0f)},
        {0.25f, 1, 20.0f * 0.8f},  // a long frame counts as 0.1 s
    };
    for (const Case& c : cases) {
        ChaseCamera camera = {};
        camera.position = {0, 4.5f, -28.0f};
        for (u32 i = 0; i < c.frames; ++i) Camera_SimpleChase(&camera, &kKart, &kOffset, &kInterest, 2.0f, 100.0f, c.dt);
        EXPECT_NEAR(-8.0f - camera.position.z, c.gap, 1e-3f) << c.dt << " x " << c.frames;
        EXPECT_NEAR(camera.position.y, 4.5f, 1e-4f);
        EXPECT_GT(camera.forward.z, 0.99f) << "looking at the kart";
    }
}

TEST(ChaseCamera, NeverFallsFurtherBehindThanItsRadius) {
    ChaseCamera camera = {};
    camera.position = {0, 4.5f, -60.0f};
    Camera_SimpleChase(&camera, &kKart, &kOffset, &kInterest, 2.0f, 10.0f, 0.02f);
    EXPECT_NEAR(camera.position.z, -18.0f, 1e-4f);
    // The kart turned to face +x: the offset turns with it.
    const CameraKart turned = {{0, 0, 0}, {0, 0, -1}, {1, 0, 0}};
    for (u32 i = 0; i < 200; ++i) Camera_SimpleChase(&camera, &turned, &kOffset, &kInterest, 2.0f, 10.0f, 0.02f);
    EXPECT_NEAR(camera.position.x, -8.0f, 0.01f);
    EXPECT_NEAR(camera.position.z, 0.0f, 0.01f);
}

// A wall across z = 10 between the kart and a rear camera that looks back
// from (0, 5, 25).
u32 WallRay(const Vector3d* from, const Vector3d* to, Vector3d* hit, void*) {
    if ((from->z - 10.0f) * (to->z - 10.0f) >= 0.0f) return 0;
    const f32 t = (10.0f - from->z) / (to->z - from->z);
    *hit = {from->x + (to->x - from->x) * t, from->y + (to->y - from->y) * t, 10.0f};
    return 1;
}
u32 ClearRay(const Vector3d*, const Vector3d*, Vector3d*, void*) { return 0; }
// A wall across z = -5.
u32 WallAt5Behind(const Vector3d* from, const Vector3d* to, Vector3d* hit, void*) {
    if ((from->z + 5.0f) * (to->z + 5.0f) >= 0.0f) return 0;
    const f32 t = (-5.0f - from->z) / (to->z - from->z);
    *hit = {from->x + (to->x - from->x) * t, from->y + (to->y - from->y) * t, -5.0f};
    return 1;
}

TEST(ChaseCamera, RearViewStaysOutOfWalls) {
    const Vector3d rear = {0, 5.0f, 25.0f}, rearInterest = {0, 3.0f, 0};
    ChaseCamera open = {}, walled = {};
    open.resetPending = walled.resetPending = 1;
    for (u32 i = 0; i < 100; ++i) {
        Camera_RearView(&open, &kKart, &rear, &rearInterest, ClearRay, nullptr, 0.02f);
        Camera_RearView(&walled, &kKart, &rear, &rearInterest, WallRay, nullptr, 0.02f);
    }
    EXPECT_NEAR(open.position.z, 25.0f, 0.01f);
    EXPECT_EQ(walled.blocked, 1u);
    EXPECT_LT(walled.position.z, 10.0f) << "on the kart's side of the wall";
    EXPECT_GE(walled.position.y, kKart.position.y);
    EXPECT_LT(walled.forward.z, 0.0f) << "still looking back at the kart";
}

// The default chase after a reset behind a kart that then stands 4 further
// on and 2 higher: the lag starts at 1 and moves toward 0.7 by dt each
// frame; the camera closes lag x 8 x dt x 0.25 of the horizontal gap and
// twice that share of the vertical gap per frame; a long frame counts as
// 0.1 s; slot 0 without the wall test closes dt x 25 x linear speed.
TEST(ChaseCamera, DefaultChaseDistanceHeightAndDamping) {
    struct Case {
        f32 dt;
        u32 frames;
        u32 firstSlot;
        f32 linearSpeed;
        f32 lag, gapZ, gapY;
    } cases[] = {
        {0.05f, 1, 0, 2.0f, 0.985f, 3.606f, 1.606f},   {0.05f, 2, 0, 2.0f, 0.9708f, 3.2559f, 1.2942f},
        {0.05f, 3, 0, 2.0f, 0.9572f, 2.9443f, 1.0464f}, {0.05f, 10, 0, 2.0f, 0.8796f, 1.5091f, 0.2561f},
        {0.05f, 40, 0, 2.0f, 0.7386f, 0.128f, 0.0015f}, {0.25f, 1, 0, 2.0f, 0.97f, 3.224f, 1.224f},
        {0.05f, 1, 1, 0.5f, 0.985f, 1.5f, 0.75f},
    };
    for (const Case& c : cases) {
        ChaseCamera camera = {};
        camera.resetPending = 1;
        const ChaseSlot slot = {kOffset, kInterest, c.linearSpeed, 0, 0.0f, c.firstSlot};
        Camera_Chase(&camera, &kKart, &slot, nullptr, nullptr, c.dt);
        ASSERT_NEAR(camera.position.z, -8.0f, 1e-5f) << "a reset places the camera at once";
        const CameraKart moved = {{0, 2, 4}, {1, 0, 0}, {0, 0, 1}};
        for (u32 i = 0; i < c.frames; ++i) Camera_Chase(&camera, &moved, &slot, nullptr, nullptr, c.dt);
        const std::string row = std::to_string(c.dt) + " x " + std::to_string(c.frames);
        EXPECT_NEAR(camera.lag, c.lag, 1e-3f) << row;
        EXPECT_NEAR(-4.0f - camera.position.z, c.gapZ, 1e-3f) << row;
        EXPECT_NEAR(6.5f - camera.position.y, c.gapY, 1e-3f) << row;
        EXPECT_GT(camera.forward.z, 0.9f) << row << ": looking ahead at the kart";
    }
}

TEST(ChaseCamera, DefaultChaseStaysWithinReachOfTheKart) {
    // A kart that leaps 20 ahead: the camera is held 1.5 x the offset's
    // length from it.
    ChaseCamera camera = {};
    camera.resetPending = 1;
    const ChaseSlot slot = {kOffset, kInterest, 2.0f, 0, 0.0f, 0};
    Camera_Chase(&camera, &kKart, &slot, nullptr, nullptr, 0.05f);
    const CameraKart leapt = {{0, 0, 20}, {1, 0, 0}, {0, 0, 1}};
    Camera_Chase(&camera, &leapt, &slot, nullptr, nullptr, 0.05f);
    EXPECT_NEAR(Vector3d_Distance(&camera.position, &leapt.position), 1.5f * Vector3d_Length(&kOffset), 1e-3f);
}

// A wall across z = -5 between the kart's look point and the chase point
// behind it: with the wall test the camera stands in front of the wall on
// every frame, from the first on; without it the camera goes behind.
TEST(ChaseCamera, AWallBehindTheKartKeepsTheChaseInFront) {
    for (u32 pick = 0; pick < 2; ++pick) {
        ChaseCamera camera = {};
        camera.resetPending = 1;
        const ChaseSlot slot = {kOffset, kInterest, 2.0f, pick, 0.0f, 0};
        f32 farthest = 0.0f;
        for (u32 i = 0; i < 50; ++i) {
            Camera_Chase(&camera, &kKart, &slot, WallAt5Behind, nullptr, 0.02f);
            farthest = std::min(farthest, camera.position.z);
        }
        if (pick) {
            EXPECT_GT(farthest, -5.0f) << "never behind the wall";
            // The ray from (0, 4, 2.8) to (0, 4.5, -8) hits the wall at
            // y 4.361; d, from the hit back to the look point, is
            // (0, -0.046, 0.999).
            EXPECT_NEAR(camera.position.z, -5.0f + 2.0f * 0.999f, 1e-3f) << "2 d in front of the wall";
            EXPECT_NEAR(camera.position.y, 4.361f - 0.046f + 3.0f, 1e-3f) << "d + 3 above the hit";
            EXPECT_GT(camera.forward.z, 0.0f) << "looking at the kart";
        } else {
            EXPECT_NEAR(farthest, -8.0f, 1e-3f);
        }
    }
}

TEST(ChaseCamera, FieldOfView) {
    struct Case {
        u32 slot, views, turbo;
        f32 settled;
    } cases[] = {{0, 1, 0, 0.9f}, {0, 2, 0, 0.6f}, {1, 1, 0, 1.0125f}, {2, 1, 0, 0.765f}, {0, 1, 1, 1.15f},
                 {2, 1, 1, 1.0f}};
    for (const Case& c : cases) {
        f32 f = 0.5f;
        for (u32 i = 0; i < 500; ++i) f = Camera_ChaseFieldOfView(f, c.slot, c.views, c.turbo, 0.02f);
        EXPECT_NEAR(f, c.settled, 1e-3f) << c.slot << " " << c.views << " " << c.turbo;
    }
    EXPECT_EQ(Camera_FixedFieldOfView(0.3f, 5, 10.0f, 0.02f), 0.675f);
    f32 f = 0.3f;
    for (u32 i = 0; i < 500; ++i) f = Camera_FixedFieldOfView(f, 3, 1.0f, 0.02f);
    EXPECT_NEAR(f, 1.08f, 1e-3f);
}

class FixedCameraTest : public testing::Test {
protected:
    void TearDown() override { FixedCamera_Free(); }
    static void Add(u32 index, f32 x) {
        const Vector3d p = {x, 0, 0};
        FixedCamera_Add(&p, index);
    }
};

TEST_F(FixedCameraTest, SparseIndicesCycleInIndexOrder) {
    Add(0, 0.0f);
    Add(3, 30.0f);
    Add(1, 10.0f);
    Add(1, 10.0f);    // the same point again counts once
    Add(100, 99.0f);  // past the table: refused
    EXPECT_EQ(FixedCamera_GetCount(), 4u);
    EXPECT_EQ(FixedCamera_GetPoint(4), nullptr);
    const Vector3d far = {29.0f, 0, 0};
    EXPECT_EQ(FixedCamera_PickNearest(&far), 3u);
    // A kart going round: the camera moves at most one index per frame, and
    // from the last index back to 0; the gap at index 2 stands at the origin
    // and is visited like any point.
    struct Case {
        u32 from;
        f32 lookX;
        u32 to;
    } cases[] = {{0, 9.0f, 1}, {1, 29.0f, 1}, {1, 1.0f, 2}, {2, 29.0f, 3}, {3, 1.0f, 0}, {3, 29.0f, 3}, {0, -5.0f, 0}};
    for (const Case& c : cases) {
        const Vector3d look = {c.lookX, 0, 0};
        EXPECT_EQ(FixedCamera_Step(c.from, &look), c.to) << c.from << " toward " << c.lookX;
    }
}

TEST_F(FixedCameraTest, NoneOrOnePoint) {
    const Vector3d look = {5, 0, 0};
    EXPECT_EQ(FixedCamera_PickNearest(&look), 0u);
    EXPECT_EQ(FixedCamera_Step(0, &look), 0u);
    Add(0, 50.0f);
    EXPECT_EQ(FixedCamera_Step(0, &look), 0u);
}

}  // namespace
