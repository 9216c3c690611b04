/*
 * Checks the input devices that sit above the slots: keyboard, pads and mouse, with their edges,
 * ranges and limits. Start puts a script in place and initialises input, and after that each
 * Input_UpdateDevices call takes in one script frame, so row n of a table of expected values
 * belongs to frame n. Mouse buttons come from the fake host's globals instead of the script. The
 * pad limit and those globals outlive a test, so the fixture resets them.
 */
#include "engine/platform/input.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/platform/app_fake.h"
#include "engine/platform/dinputdev.h"
#include "os/dinput/dik.h"
#include "os/dinput/script_fixture.h"

namespace {

// A held pad button reads as this small fraction and not as 1.
constexpr f32 kButton = 1.0f / 255.0f;

class Input : public testing::Test {
protected:
    // The script has to exist before Input_Init, which looks for the devices it names.
    void Start(const std::string& script) {
        script_ = std::make_unique<ScriptedInput>(script);
        Input_Init();
    }
    // Input shuts down while script_ is still alive, since members are destroyed only after
    // TearDown.
    void TearDown() override {
        Input_Shutdown();
        Input_SetPadLimit(8);
        g_fakeMouseButtons[0] = g_fakeMouseButtons[1] = 0;
    }
    std::unique_ptr<ScriptedInput> script_;
};

TEST_F(Input, KeyHeldForThreeFrames) {
    Start("1 keyboard RETURN 1\n4 keyboard RETURN 0\n");
    InputDevice* kb = Input_GetDevice(INPUT_KEYBOARD, 0);
    ASSERT_NE(nullptr, kb);
    EXPECT_EQ(INPUT_KEYBOARD, Input_GetDeviceType(kb));
    // RETURN is down in frames 1 to 3. Pressed shows in frame 1 alone and released in frame 4
    // alone, while down holds for all three.
    struct Frame {
        u32 down, pressed, released;
    } const frames[] = {{0, 0, 0}, {1, 1, 0}, {1, 0, 0}, {1, 0, 0}, {0, 0, 1}, {0, 0, 0}};
    for (const Frame& f : frames) {
        Input_UpdateDevices(0.016f);
        EXPECT_EQ(f.down, Input_IsDown(kb, DIK_RETURN));
        EXPECT_EQ(f.pressed, Input_IsPressed(kb, DIK_RETURN));
        EXPECT_EQ(f.released, Input_IsReleased(kb, DIK_RETURN));
        EXPECT_EQ(0u, Input_IsDown(kb, DIK_ESCAPE));
    }
    EXPECT_EQ(0.0f, Input_GetValue(kb, 256));
    EXPECT_EQ(0u, Input_IsPressed(kb, 300));
    EXPECT_EQ(INPUT_NONE, Input_GetDeviceType(nullptr));
}

TEST_F(Input, TwoPadsWithAxesDeadZonesAndRanges) {
    Start("0 pad0 x -1\n0 pad0 z 1\n0 pad0 rz -1\n"
          "0 pad1 y -1\n0 pad1 x 0.2\n0 pad1 z -0.5\n");
    ASSERT_EQ(2u, Input_GetDeviceCount(INPUT_PAD));
    Input_UpdateDevices(0.016f);
    // Channel 4 carries x with its sign, and channels 0 and 1 split it into left and right
    // amounts: x -1 gives -1, 1 and 0. Y comes out negated, so pushing to -1 reads 1 on channels 5
    // and 2. An x of 0.2 falls in the dead zone and reads 0.
    struct Case {
        u32 pad;
        u16 channel;
        f32 value;
    } const cases[] = {
        {0, 4, -1.0f}, {0, 0, 1.0f}, {0, 1, 0.0f},  {0, 5, 0.0f},  {0, 14, 1.0f},   {0, 15, -1.0f}, {0, 45, 0.0f},
        {1, 5, 1.0f},  {1, 2, 1.0f}, {1, 3, 0.0f},  {1, 4, 0.0f},  {1, 14, -0.5f},  {1, 15, 0.0f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(c.value, Input_GetValue(Input_GetDevice(INPUT_PAD, c.pad), c.channel), 1e-4f)
            << "pad " << c.pad << " channel " << c.channel;
}

TEST_F(Input, PadButtonsHaveBothEdges) {
    Start("0 pad0 button1 1\n0 pad0 button4 1\n2 pad0 button1 0\n3 pad0 button1 1\n"
          "1 pad0 button2 1\n2 pad0 button2 0\n");
    InputDevice* pad = Input_GetDevice(INPUT_PAD, 0);
    ASSERT_NE(nullptr, pad);
    // Channel 16 follows button1 and 17 follows button2. Button2 is down only in frame 1, so its
    // release shows in frame 2 together with that of button1.
    struct Frame {
        u32 down16, pressed16, released16, released17;
    } const frames[] = {{1, 1, 0, 0}, {1, 0, 0, 0}, {0, 0, 1, 1}, {1, 1, 0, 0}};
    for (const Frame& f : frames) {
        Input_UpdateDevices(0.016f);
        EXPECT_EQ(f.down16, Input_IsDown(pad, 16));
        EXPECT_EQ(f.pressed16, Input_IsPressed(pad, 16));
        EXPECT_EQ(f.released16, Input_IsReleased(pad, 16));
        EXPECT_EQ(f.released17, Input_IsReleased(pad, 17));
        // The slot layer reports a release as -1; at this level the value must not go below zero,
        // even in the release frame.
        EXPECT_GE(Input_GetValue(pad, 16), 0.0f);
        EXPECT_FLOAT_EQ(kButton, Input_GetValue(pad, 19));
    }
}

TEST_F(Input, PadLimitZeroDropsThePads) {
    Start("0 pad0 x 0\n0 pad1 x 0\n");
    EXPECT_EQ(2u, Input_GetDeviceCount(INPUT_PAD));
    // The limit acts at once on pads already found, without a restart, and leaves the keyboard
    // alone.
    Input_SetPadLimit(0);
    EXPECT_EQ(0u, Input_GetPadLimit());
    EXPECT_EQ(0u, Input_GetDeviceCount(INPUT_PAD));
    EXPECT_EQ(nullptr, Input_GetDevice(INPUT_PAD, 0));
    EXPECT_NE(nullptr, Input_GetDevice(INPUT_KEYBOARD, 0));
    // Nothing is checked after this call: updating must simply get through with the pads gone.
    Input_UpdateDevices(0.016f);
}

TEST_F(Input, PadLimitBeforeStartStillLeavesTheKeyboard) {
    Input_SetPadLimit(1);
    Start("0 pad0 x 0\n0 pad1 x 0\n0 keyboard A 1\n");
    EXPECT_EQ(1u, Input_GetDeviceCount(INPUT_PAD));
    InputDevice* kb = Input_GetDevice(INPUT_KEYBOARD, 0);
    ASSERT_NE(nullptr, kb);
    Input_UpdateDevices(0.016f);
    EXPECT_EQ(1u, Input_IsDown(kb, DIK_A));
}

TEST_F(Input, ForceFeedbackPadCountsOnceAndSixAtMost) {
    // Seven pads are scripted, one of them with force feedback, and six are kept.
    std::string text = "0 pad0 forcefeedback 1\n";
    for (int i = 1; i < 7; ++i) text += "0 pad" + std::to_string(i) + " x 0\n";
    Start(text);
    EXPECT_EQ(6u, Input_GetDeviceCount(INPUT_PAD));
}

TEST_F(Input, MouseCursorIsClampedToTheScreen) {
    Start("0 mouse x -5\n0 mouse y 100\n1 mouse x 700\n1 mouse y 900\n2 mouse x 320\n");
    InputDevice* mouse = Input_GetDevice(INPUT_MOUSE, 0);
    ASSERT_NE(nullptr, mouse);
    // Positions are held to 0..640 and 0..480: -5 reads 0, 700 reads 640 and 900 reads 480. The
    // move from 700 to 320 then reads 320, not 640 - 380 = 260, so the part cut off by the clamp
    // does not shift later positions.
    struct Frame {
        f32 x, y;
        u32 left, right;
    } const frames[] = {{0, 100, 1, 0}, {640, 480, 1, 1}, {320, 480, 0, 1}};
    for (const Frame& f : frames) {
        g_fakeMouseButtons[0] = f.left;
        g_fakeMouseButtons[1] = f.right;
        Input_UpdateDevices(0.016f);
        EXPECT_FLOAT_EQ(f.x, Input_GetValue(mouse, 0));
        EXPECT_FLOAT_EQ(f.y, Input_GetValue(mouse, 1));
        EXPECT_EQ(f.left, Input_IsDown(mouse, 2));
        EXPECT_EQ(f.right, Input_IsDown(mouse, 3));
    }
    // The left button went from 1 to 0 in the last update, and the edge stays readable until the
    // next one.
    EXPECT_EQ(1u, Input_IsReleased(mouse, 2));
}

TEST_F(Input, AcquisitionFollowsActivation) {
    Start("0 keyboard SPACE 1\n1 window active 0\n3 window active 1\n");
    InputDevice* kb = Input_GetDevice(INPUT_KEYBOARD, 0);
    ASSERT_NE(nullptr, kb);
    Input_UpdateDevices(0.016f);
    EXPECT_EQ(1u, Input_IsDown(kb, DIK_SPACE));
    // The script takes the window away in frame 1, matching this call. The held key is then
    // released once and stays up.
    DInput_SetActive(0);  // what the window procedure does on WM_ACTIVATEAPP
    Input_UpdateDevices(0.016f);
    EXPECT_EQ(1u, Input_IsReleased(kb, DIK_SPACE));
    Input_UpdateDevices(0.016f);
    EXPECT_EQ(0u, Input_IsDown(kb, DIK_SPACE));
    // With this call made before the update, frame 3 reads the key straight away. The script never
    // let go of SPACE, so it counts as a new press.
    DInput_SetActive(1);
    Input_UpdateDevices(0.016f);
    EXPECT_EQ(1u, Input_IsPressed(kb, DIK_SPACE));
}

}  // namespace
