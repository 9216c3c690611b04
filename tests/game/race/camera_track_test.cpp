/*
 * Steps the track camera by hand on a set of two presets, with no race or track loaded. One test
 * lets the camera settle around a still kart and measures its ground distance; the other follows
 * the preset index, the preset in use and a snap through one sequence of calls, so its order
 * matters.
 */
#include "game/race/cameratrack.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TrackCamSet TwoPresets() {
    TrackCamSet set = {};
    set.on = 1;
    set.count = 2;
    for (TrackCamPreset& p : set.presets) p = {0, 1, 8.0f, 0.1f, 12.0f, 0.1f, 3.0f, 0.1f, 20.0f, 10.0f};
    // With both circles at 6 there is no band to rest in: starts at 30 and at 3 both settle at 6.
    set.presets[1].minDistance = set.presets[1].maxDistance = 6.0f;
    PlayerCamera_SelectTrackCam(&set, 0);
    return set;
}

f32 Horizontal(const Vector3d& a, const Vector3d& b) { return std::hypot(a.x - b.x, a.z - b.z); }

TEST(TrackCamera, KeepsTheKartBetweenItsCircles) {
    const Vector3d at = {0, 0, 1};
    struct Case {
        u32 preset;
        Vector3d start;
        f32 low, high;
    } cases[] = {
        {0, {0, 0, -40}, 11.9f, 12.1f},  // far: pulled in to the outer circle
        {0, {0, 0, -2}, 7.9f, 8.1f},     // close: pushed out to the inner circle
        {0, {0, 0, -10}, 10.0f, 10.0f},  // between: stays
        {1, {0, 0, -30}, 5.9f, 6.1f},    // equal circles: a fixed distance
        {1, {3, 0, 0}, 5.9f, 6.1f},
    };
    for (const Case& c : cases) {
        TrackCamSet set = TwoPresets();
        PlayerCamera_SelectTrackCam(&set, c.preset);
        Vector3d camera = c.start, look;
        const Vector3d target = {0, 0, 0};
        // 300 steps of 0.02 are 6 seconds, enough for the eased motion to settle.
        for (u32 i = 0; i < 300; ++i) PlayerCamera_StepTrackCam(&set, &camera, &target, &at, 1, 0.02f, &look);
        const f32 d = Horizontal(camera, target);
        EXPECT_GE(d, c.low) << c.preset << " from " << c.start.x << "," << c.start.z;
        EXPECT_LE(d, c.high) << c.preset << " from " << c.start.x << "," << c.start.z;
        EXPECT_NEAR(camera.y, 3.0f, 0.01f) << "at its height above the kart";
        // A horizontal length near 1 means a unit vector with almost no tilt, although the camera
        // sits 3 higher.
        EXPECT_NEAR(std::hypot(look.x, look.z), 1.0f, 1e-4f) << "looks across toward the kart";
    }
}

TEST(TrackCamera, PresetsCycleAndSnap) {
    TrackCamSet set = TwoPresets();
    set.presets[1].enabled = 0;
    PlayerCamera_NextTrackCam(&set);
    EXPECT_EQ(set.current, 1u);
    EXPECT_EQ(set.active, &set.presets[0]) << "a disabled preset keeps the one in use";
    PlayerCamera_NextTrackCam(&set);
    EXPECT_EQ(set.current, 0u);
    // After this a single step covers the whole way from (100, 50, 100), ending 5 behind and 5 up,
    // not at the preset's 8 and 3.
    PlayerCamera_ResetTrackCam(&set);
    Vector3d camera = {100, 50, 100}, look;
    const Vector3d target = {0, 0, 0}, at = {0, 0, 1};
    PlayerCamera_StepTrackCam(&set, &camera, &target, &at, 2, 0.02f, &look);
    EXPECT_NEAR(camera.z, -5.0f, 1e-4f) << "snapped behind the kart";
    EXPECT_NEAR(camera.y, 5.0f, 1e-4f);
    EXPECT_EQ(set.presets[0].snap, 0u);
}

}  // namespace
