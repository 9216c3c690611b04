/*
 * Drives a kart through the input, handling, respawn and stall code together, with a timed
 * keyboard script standing in for the player. Frame is the shared loop: the devices are polled,
 * pad 0 fills the cleared controls, the vehicle's state is read into data, and then either the
 * hold or the human handling sets the steer, pedal and handbrake that Drive passes to the
 * simulation. SetUp ties data to a loaded kart, but only Start brings up the input layer and the
 * pad map, so a test calls Start before its first Frame.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "app/appframe.h"
#include "engine/objects/framenode.h"
#include "engine/objects/vector.h"
#include "engine/physics/physicsbody.h"
#include "engine/physics/physicsstep.h"
#include "engine/physics/vehicle_fixture.h"
#include "engine/platform/input.h"
#include "game/frontend/padmap.h"
#include "game/race/kart/truckdata.h"
#include "game/race/kart/truckinput.h"
#include "game/race/kart/truckorder.h"
#include "game/race/kart/truckrespawn.h"
#include "game/race/kart/truckstate.h"
#include "os/dinput/script_fixture.h"

namespace {

constexpr char kKart[] = "Vehicles\\Config\\100cc\\Comet.cfg";

// A sample kart on the flat floor driven by pad 0 (the keyboard) from an
// input script.
class KartDriveTest : public VehicleTest {
protected:
    // The assert leaves SetUp when the load fails, so Place and Truck_InitData never run on a null
    // vehicle.
    void SetUp() override {
        VehicleTest::SetUp();
        Truck_Register();
        Configure(kKart, SampleText("100cc/Comet.cfg"));
        vehicle = Load(kKart);
        ASSERT_NE(vehicle, nullptr);
        Place(vehicle, 0.0f, -300.0f);
        Truck_InitData(&data, vehicle, 0);
    }
    // Undoes SetUp and Start in reverse: the input layer closes while the script object still
    // exists, and the vehicle goes before the world's own teardown.
    void TearDown() override {
        Input_Shutdown();
        script.reset();
        Vehicle_Destroy(world, vehicle);
        Truck_Unregister();
        VehicleTest::TearDown();
    }
    // Each script line gives a frame, a device, a key and 1 for press or 0 for release. The script
    // is created before Input_Init so that it is in place when the input layer starts.
    void Start(const std::string& text) {
        script = std::make_unique<ScriptedInput>(text);
        App_GetRecord()->window = reinterpret_cast<HWND>(0x1000);  // any window will do for the input layer
        Input_Init();
        PadMap_Init();
    }
    // One frame: input, the human's controls, the world.
    void Frame() {
        Input_UpdateDevices(kFrame);
        // The controls record is shared, not a member, so the last frame's presses are cleared
        // before the pad is read. The stall test reads the same record again after Frame.
        Truck_ClearControls();
        RaceControls* controls = Truck_GetRaceControls();
        Truck_ReadPadInput(&data, 0, controls);
        Truck_ReadVehicleState(&data);
        if (data.holdFlag)
            Truck_StopData(&data, 1);
        else
            Truck_HandleHumanInput(&data, controls, kFrame, 1000.0f);
        Drive(vehicle, kFrame, data.steer, data.pedal, data.handbrake != 0);
    }
    Vector3d Heading() {
        Vector3d at, up;
        FrameNode_GetWorldAxes(Vehicle_GetRootFrame(vehicle), &at, &up);
        return at;
    }
    Vector3d Position() {
        f32 p[3];
        Physics_GetPosition(Vehicle_GetChassisBody(vehicle), p);
        return {p[0], p[1], p[2]};
    }

    RaycastVehicle* vehicle = nullptr;
    TruckData data = {};
    std::unique_ptr<ScriptedInput> script;
};

TEST_F(KartDriveTest, ScriptedKeysAccelerateSteerAndBrake) {
    // Pad 0 plays on the keyboard: Return accelerates, the arrows steer and
    // the right Control key is the handbrake. Frames 50-200 accelerate,
    // 200-260 also steer left, 260-320 steer right, then the handbrake.
    Start("50 keyboard RETURN 1\n200 keyboard LEFT 1\n260 keyboard LEFT 0\n260 keyboard RIGHT 1\n"
          "320 keyboard RIGHT 0\n320 keyboard RETURN 0\n320 keyboard RCONTROL 1\n");
    const struct {
        u32 action;
        u16 code;
    } keys[] = {{KART_ACTION_ACCELERATE, 0x1C}, {KART_ACTION_LEFT, 0xCB}, {KART_ACTION_RIGHT, 0xCD},
                {KART_ACTION_HANDBRAKE, 0x9D}};
    // Checked first, so that a changed default key fails here and not as a kart that mysteriously
    // stays put.
    for (const auto& k : keys) ASSERT_EQ(PadMap_GetButton(0, k.action), k.code) << k.action;
    for (u32 frame = 0; frame < 50; ++frame) Frame();
    EXPECT_EQ(data.holdFlag, 1u) << "held until the first press";
    EXPECT_LT(data.speed, 0.5f);
    for (u32 frame = 50; frame < 200; ++frame) Frame();
    EXPECT_EQ(data.holdFlag, 0u);
    EXPECT_GT(data.speed, 15.0f) << "3 s of accelerate";
    EXPECT_FLOAT_EQ(data.pedal, -1.0f);
    const Vector3d straight = Heading();
    EXPECT_NEAR(straight.x, 0.0f, 0.05f);
    for (u32 frame = 200; frame < 260; ++frame) Frame();
    const Vector3d afterLeft = Heading();
    // Left lock is the positive end of steer and right lock the negative one, while turning left
    // lowers the heading's x.
    EXPECT_GT(data.steer, 0.9f);
    for (u32 frame = 260; frame < 320; ++frame) Frame();
    EXPECT_LT(data.steer, -0.9f);
    const Vector3d afterRight = Heading();
    EXPECT_LT(afterLeft.x, -0.2f) << "turned to the left (x points right)";
    // Left and right turn opposite ways.
    EXPECT_LT((afterLeft.x - straight.x) * (afterRight.x - afterLeft.x), 0.0f);
    for (u32 frame = 320; frame < 620; ++frame) Frame();
    EXPECT_EQ(data.pedal, 0.0f);
    EXPECT_LT(data.speed, 1.0f) << "the handbrake stopped it";
}


TEST_F(KartDriveTest, AKartBelowTheWorldIsSetDownOnTheLineAtOnce) {
    // No key is pressed, but Frame still needs the input layer running.
    Start("");
    PhysicsBody* chassis = Vehicle_GetChassisBody(vehicle);
    const f32 deep[3] = {40.0f, -350.0f, 40.0f};
    Physics_SetPosition(chassis, deep);
    EXPECT_EQ(Truck_RespawnFade(&data, nullptr, 0.0f, kFrame), 1u) << "no fade without a timer";
    // Set to a nonzero value so that the check for 0 below proves that setting down ends a running
    // turbo.
    data.turboTime = 3.0f;
    const Vector3d waypoint = {0.0f, 0.0f, -250.0f}, direction = {1.0f, 0.0f, 0.0f};
    Truck_SetDown(&data, &waypoint, &direction, 2.0f);
    const Vector3d p = Position();
    EXPECT_NEAR(p.x, 0.0f, 2.0f);
    EXPECT_NEAR(p.z, -250.0f, 2.0f);
    EXPECT_NEAR(p.y, 1.0f, 1e-3f) << "one above the ground the ray found";
    EXPECT_EQ(data.turboTime, 0.0f);
    // The heading is checked only after these frames, so the kart must keep its new direction
    // while it drops from one unit up and settles.
    for (u32 frame = 0; frame < 100; ++frame) Frame();
    EXPECT_GT(Heading().x, 0.99f) << "facing the waypoint's direction";
    EXPECT_GT(Position().y, 0.0f) << "settles on the floor";
}

TEST_F(KartDriveTest, AStuckKartPushingForItsResetTimeIsSetDown) {
    // Accelerate held from frame 1 while the kart is parked and cannot move.
    Start("1 keyboard RETURN 1\n");
    Vehicle_SetMode(world, vehicle, VEHICLE_MODE_PARKED);
    const f32 resetTime = 3.0f;
    u32 setDownFrame = 0;
    f32 fadeAtThreshold = -1.0f;
    // A frame of 0 means not set down yet. If the 300 frames run out it stays 0, and the time
    // check below fails.
    for (u32 frame = 0; frame < 300 && !setDownFrame; ++frame) {
        Frame();
        // Truck_StepStall stands left of the && so that it runs every frame and keeps the timer
        // going. The -1 start value lets only the first crossing be recorded, before
        // Truck_RespawnFade below can advance the fade in that frame.
        if (Truck_StepStall(&data, Truck_GetRaceControls(), kFrame, resetTime) && fadeAtThreshold < 0.0f)
            fadeAtThreshold = data.resetFade;
        if (Truck_RespawnFade(&data, &data.stallTimer, resetTime, kFrame)) setDownFrame = frame;
    }
    // Three seconds of pushing, then a quarter second of fade.
    EXPECT_NEAR(static_cast<f32>(setDownFrame) * kFrame, resetTime + 0.25f, 0.1f);
    EXPECT_EQ(fadeAtThreshold, 0.0f);
    EXPECT_EQ(data.resetFade, 1.0f);
}

}  // namespace
