#include "game/race/playercamera.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/objects/framenode.h"
#include "engine/objects/gameobject.h"
#include "engine/physics/physicsbody.h"
#include "engine/physics/physicsray.h"
#include "engine/physics/physicsstep.h"
#include "engine/physics/vehicle_fixture.h"
#include "game/frontend/gamestate.h"
#include "game/race/fixedcamera.h"

namespace {

// A player camera on a kart stand-in (an object with only a frame, at
// (0, 0.5, 0) facing +z) in the vehicle tests' world, whose pick list the
// camera's wall ray searches.
class PlayerCameraTest : public VehicleTest {
protected:
    void SetUp() override {
        VehicleTest::SetUp();
        kart.frame = FrameNode_Create(root);
        const Vector3d at = {0, 0, 1}, up = {0, 1, 0}, position = {0, 0.5f, 0};
        FrameNode_SetOrientation(kart.frame, &at, &up);
        FrameNode_SetPosition(kart.frame, &position);
        camera = PlayerCamera_Create(0, &kart, nullptr, 1);
        ASSERT_NE(camera, nullptr);
    }
    void TearDown() override {
        PlayerCamera_Destroy(camera);
        FixedCamera_Free();
        if (wall) {
            Physics_RemoveFromPickList(wall);
            Physics_RemoveBody(world, wall);
            Physics_DestroyBody(world, wall);
        }
        VehicleTest::TearDown();
    }
    // A fixed ball of radius 2 in the pick list.
    void AddWall(Vector3d at) {
        wall = Physics_CreateSphereBody(world, 2.0f, 0.0f);
        ASSERT_NE(wall, nullptr);
        Physics_AddBody(world, wall, &at.x, nullptr, nullptr);
        Physics_AddToPickList(wall);
    }

    GameObject kart = {};
    PlayerCamera* camera = nullptr;
    PhysicsBody* wall = nullptr;
};

// The chase (on (0, 5, -8) behind the kart) and the rear view (on
// (0, 5.5, 25) in front of it) each cast a ray from their look point toward
// their place; a ball in the way keeps the camera on the kart's side of it,
// on every frame.
TEST_F(PlayerCameraTest, ARayKeepsTheCameraOutOfWalls) {
    struct Case {
        u32 mode;
        f32 wallZ;  // 0: no wall
        f32 nearestZ, farthestZ;  // of the camera over the frames
    } cases[] = {
        {CAMERA_MODE_CHASE, 0.0f, -8.0f, -8.0f},
        {CAMERA_MODE_CHASE, -6.0f, -4.0f, 0.0f},
        {CAMERA_MODE_REAR, 0.0f, 0.0f, 25.0f},
        {CAMERA_MODE_REAR, 14.0f, 0.0f, 12.0f},
    };
    for (const Case& c : cases) {
        if (c.wallZ != 0.0f) AddWall({0.0f, 4.5f, c.wallZ});
        Camera_SetMode(camera, c.mode);
        f32 low = 1e9f, high = -1e9f;
        for (u32 i = 0; i < 60; ++i) {
            Camera_Update(camera, 0.05f);
            low = std::min(low, camera->position.z);
            high = std::max(high, camera->position.z);
        }
        const std::string row = "mode " + std::to_string(c.mode) + " wall " + std::to_string(c.wallZ);
        if (c.mode == CAMERA_MODE_CHASE) {
            EXPECT_GE(low, c.nearestZ - 1e-3f) << row << ": never behind the wall";
            EXPECT_LE(high, c.farthestZ + 1e-3f) << row;
        } else {
            EXPECT_LE(high, c.farthestZ + 1e-3f) << row << ": never behind the wall";
            EXPECT_GE(low, c.nearestZ) << row;
        }
        EXPECT_EQ(camera->chase.blocked, c.wallZ != 0.0f ? 1u : 0u) << row;
        if (wall) {
            Physics_RemoveFromPickList(wall);
            Physics_RemoveBody(world, wall);
            Physics_DestroyBody(world, wall);
            wall = nullptr;
        }
    }
}

// Fixed cameras: the camera starts from the point nearest the kart and
// watches from it; on a track without fixed points the chase goes on.
TEST_F(PlayerCameraTest, FixedCamerasOrTheChaseWithoutThem) {
    Camera_SetMode(camera, CAMERA_MODE_FIXED);
    Camera_Update(camera, 0.05f);
    EXPECT_NEAR(camera->position.z, -7.5f, 0.6f) << "behind the kart, as the chase";
    const Vector3d points[] = {{40, 3, 0}, {-6, 3, 10}};
    FixedCamera_Add(&points[0], 0);
    FixedCamera_Add(&points[1], 1);
    Camera_SetMode(camera, CAMERA_MODE_FIXED);
    EXPECT_EQ(camera->fixedPoint, 1u);
    Camera_Update(camera, 0.05f);
    EXPECT_FLOAT_EQ(camera->position.x, -6.0f);
    EXPECT_FLOAT_EQ(camera->position.z, 10.0f);
    EXPECT_LT(camera->forward.z, 0.0f) << "looking back at the kart";
}

// The attract demo is watched from the track's fixed cameras: a reset puts
// the camera there while the demo runs, and on the chase in a race.
TEST_F(PlayerCameraTest, TheDemoIsWatchedFromTheFixedCameras) {
    const Vector3d point = {-6, 3, 10};
    FixedCamera_Add(&point, 0);
    for (const f32 attract : {30.0f, 0.0f}) {
        Game_SetAttractTime(attract);
        Camera_Reset(camera);
        EXPECT_EQ(camera->mode, attract > 0.0f ? CAMERA_MODE_FIXED : CAMERA_MODE_CHASE) << attract;
    }
}

// The view button steps through the chase slots the camera uses; the
// look-back button shows the rear view while held (not when the vehicle
// turns it off) and goes back to slot 0 on release.
TEST_F(PlayerCameraTest, CameraButtonsFrameByFrame) {
    struct Frame {
        u32 press, hold;
        u32 slot, mode;
    };
    const Frame allSlots[] = {{1, 0, 1, CAMERA_MODE_CHASE}, {1, 0, 2, CAMERA_MODE_CHASE}, {0, 0, 2, CAMERA_MODE_CHASE},
                              {0, 1, 2, CAMERA_MODE_REAR},  {1, 1, 2, CAMERA_MODE_REAR},  {0, 0, 0, CAMERA_MODE_CHASE},
                              {1, 0, 1, CAMERA_MODE_CHASE}};
    for (const Frame& f : allSlots) {
        PlayerCamera_HandleButtons(camera, f.press, f.hold);
        EXPECT_EQ(camera->activeSlot, f.slot) << f.press << f.hold;
        EXPECT_EQ(camera->mode, f.mode) << f.press << f.hold;
    }
    Camera_SetActiveSlot(camera, 0);
    camera->settings.use[1] = 0;
    Camera_DisableRearView(camera);
    const Frame someSlots[] = {{1, 0, 2, CAMERA_MODE_CHASE}, {1, 0, 0, CAMERA_MODE_CHASE}, {0, 1, 0, CAMERA_MODE_CHASE}};
    for (const Frame& f : someSlots) {
        PlayerCamera_HandleButtons(camera, f.press, f.hold);
        EXPECT_EQ(camera->activeSlot, f.slot) << f.press << f.hold;
        EXPECT_EQ(camera->mode, f.mode) << f.press << f.hold;
    }
}

// With track cameras in the vehicle the view button goes on from the last
// chase slot to each track camera in turn, then back to the first slot.
// On a track camera the camera keeps the kart between the preset's circles
// at its height.
TEST_F(PlayerCameraTest, TheViewButtonReachesTheTrackCameras) {
    TrackCamSet* track = &camera->settings.trackCams;
    for (u32 n = 0; n < 2; ++n) {
        track->presets[n] = {};
        track->presets[n].enabled = 1;
        track->presets[n].minDistance = 10.0f + 10.0f * static_cast<f32>(n);
        track->presets[n].maxDistance = 12.0f + 10.0f * static_cast<f32>(n);
        track->presets[n].pushOutRate = track->presets[n].pullInRate = track->presets[n].heightRate = 0.1f;
        track->presets[n].heightOffset = 3.0f;
    }
    track->count = 2;
    struct Step {
        u32 slot, on, preset;
    } steps[] = {{1, 0, 0}, {2, 0, 0}, {2, 1, 0}, {2, 1, 1}, {0, 0, 1}, {1, 0, 1}};
    for (const Step& s : steps) {
        PlayerCamera_HandleButtons(camera, 1, 0);
        PlayerCamera_HandleButtons(camera, 0, 0);
        EXPECT_EQ(camera->activeSlot, s.slot);
        EXPECT_EQ(track->on, s.on);
        EXPECT_EQ(track->current, s.preset);
        if (!s.on) continue;
        for (u32 i = 0; i < 200; ++i) Camera_Update(camera, 0.05f);
        const f32 dx = camera->position.x, dz = camera->position.z;
        const f32 d = std::sqrt(dx * dx + dz * dz);
        EXPECT_GE(d, track->active->minDistance - 0.1f) << s.preset;
        EXPECT_LE(d, track->active->maxDistance + 0.1f) << s.preset;
        EXPECT_NEAR(camera->position.y, 0.5f + 3.0f, 0.1f) << s.preset;
    }
}

}  // namespace
