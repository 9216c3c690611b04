#include "game/frontend/padmap.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "context_fixture.h"
#include "app/appframe.h"
#include "engine/platform/input.h"
#include "game/frontend/padquery.h"
#include "os/dinput/script_fixture.h"

namespace {

class PadTest : public ContextTest {
protected:
    void Start(const std::string& script) {
        script_ = std::make_unique<ScriptedInput>(script);
        App_GetRecord()->window = reinterpret_cast<HWND>(0x1000);  // any window will do for the input layer
        Input_Init();
        PadMap_Init();
    }
    void TearDown() override {
        Input_Shutdown();
        script_.reset();
        ContextTest::TearDown();
    }
    std::unique_ptr<ScriptedInput> script_;
};

TEST_F(PadTest, WithoutJoysticksEveryPadSharesTheKeyboardInItsOwnKeys) {
    Start("0 keyboard A 0\n");
    InputDevice* keyboard = Input_GetDevice(INPUT_KEYBOARD, 0);
    ASSERT_NE(keyboard, nullptr);
    const struct {
        u32 pad;
        u16 up, accept;
    } cases[] = {{0, 200, 28}, {1, 17, 57}, {2, 23, 184}, {3, 72, 74}};
    for (const auto& c : cases) {
        EXPECT_EQ(Pad_GetDevice(static_cast<i32>(c.pad)), keyboard);
        EXPECT_EQ(PadMap_GetButton(c.pad, PAD_ACTION_UP), c.up) << "pad " << c.pad;
        EXPECT_EQ(PadMap_GetButton(c.pad, PAD_ACTION_ACCEPT), c.accept) << "pad " << c.pad;
    }
}

TEST_F(PadTest, TwoJoysticksTakeTheFirstPadsAndControllerTypesSwapButtons) {
    Start("0 pad0 button1 0\n0 pad1 button1 0\n0 keyboard A 0\n");
    EXPECT_EQ(Pad_GetDevice(0), Input_GetDevice(INPUT_PAD, 0));
    EXPECT_EQ(Pad_GetDevice(1), Input_GetDevice(INPUT_PAD, 1));
    EXPECT_EQ(Pad_GetDevice(2), Input_GetDevice(INPUT_KEYBOARD, 0));
    EXPECT_EQ(PadMap_GetButton(0, PAD_ACTION_ACCEPT), 18);
    PadMap_SetControllerType(0, 1);
    EXPECT_EQ(PadMap_GetButton(0, PAD_ACTION_ACCEPT), 20);
    PadMap_SetControllerType(2, 2);
    EXPECT_EQ(PadMap_GetButton(2, PAD_ACTION_BACK), 48);  // the same in every type of pad 2
    PadMap_SetControllerType(3, 1);
    EXPECT_EQ(PadMap_GetButton(3, PAD_ACTION_ACCEPT), 74);
    // Menus keep the first layout whatever the type.
    EXPECT_EQ(PadMap_GetDefaultButton(0, PAD_ACTION_ACCEPT), 18);
    PadMap_SetControllerType(1, 3);  // no such type
    EXPECT_EQ(PadMap_GetControllerType(1), 0);
}

TEST_F(PadTest, KeyboardTypesOfTheSecondPad) {
    Start("0 keyboard A 0\n");
    const u16 accept[] = {57, 29, 29};
    for (u8 type = 0; type < 3; ++type) {
        PadMap_SetControllerType(1, type);
        EXPECT_EQ(PadMap_GetButton(1, PAD_ACTION_ACCEPT), accept[type]) << "type " << int(type);
        EXPECT_EQ(PadMap_GetDefaultButton(1, PAD_ACTION_ACCEPT), 57);
    }
}

TEST_F(PadTest, QueriesHonourTheGates) {
    // Pad 1 presses Space (its Accept) on frame 1 and again on frame 3.
    Start("1 keyboard SPACE 1\n2 keyboard SPACE 0\n3 keyboard SPACE 1\n5 keyboard SPACE 0\n");
    Input_UpdateDevices(0.02f);
    EXPECT_EQ(Pad_AcceptPressed(PAD_ANY), 0u);
    Input_UpdateDevices(0.02f);
    Context().onlyPad = 2;
    EXPECT_EQ(Pad_AcceptPressed(PAD_ANY), 0u);
    Context().onlyPad = -1;
    Context().inputBlocked = 1;
    EXPECT_EQ(Pad_AcceptPressed(PAD_ANY), 0u);
    Context().inputBlocked = 0;
    Context().lockOut = 1;
    Context().padLocks[1] = 1;
    EXPECT_EQ(Pad_AcceptPressed(1), 0u);
    Context().lockOut = 0;
    EXPECT_EQ(Pad_AcceptPressed(0), 0u);
    EXPECT_EQ(Pad_AcceptPressed(PAD_ANY), 1u);
    EXPECT_EQ(Context().lastPad, 1);
    EXPECT_EQ(Pad_AcceptPressed(7), 0u);  // no such pad
    Input_UpdateDevices(0.02f);
    EXPECT_EQ(Pad_AcceptPressed(PAD_ANY), 0u);  // an edge, not a level
}

// A pad reads the device bound to it: its queries and its menu codes follow
// the binding, a pad bound to nothing answers nothing, and pads out of range
// are ignored.
TEST_F(PadTest, APadReadsTheDeviceBoundToIt) {
    Start("0 pad0 button1 0\n1 keyboard RETURN 1\n1 keyboard RMENU 1\n");
    InputDevice* joystick = Input_GetDevice(INPUT_PAD, 0);
    InputDevice* keyboard = Input_GetDevice(INPUT_KEYBOARD, 0);
    ASSERT_NE(joystick, nullptr);
    ASSERT_NE(keyboard, nullptr);
    Input_UpdateDevices(0.02f);
    Input_UpdateDevices(0.02f);  // Return and right Alt go down
    const struct {
        i32 pad;
        InputDevice* device;
        u16 accept;
        u32 pressed;
    } cases[] = {
        {0, keyboard, 28, 1},  // pad 0 on the keyboard: Return is its Accept
        {0, joystick, 18, 0},  // back on its own joystick, Return is nothing to it
        {1, joystick, 57, 0},  // another pad's joystick is not its own: its keys, unread
        {2, nullptr, 184, 0},  // no device: right Alt answers nothing
        {2, keyboard, 184, 1},
    };
    for (const auto& c : cases) {
        PadMap_SetDevice(c.pad, c.device);
        EXPECT_EQ(PadMap_GetPadDevice(c.pad), c.device) << "pad " << c.pad;
        EXPECT_EQ(Pad_GetDevice(c.pad), c.device) << "pad " << c.pad;
        EXPECT_EQ(PadMap_GetDefaultButton(static_cast<u32>(c.pad), PAD_ACTION_ACCEPT), c.accept) << "pad " << c.pad;
        EXPECT_EQ(Pad_AcceptPressed(static_cast<u8>(c.pad)), c.pressed) << "pad " << c.pad;
    }
    PadMap_SetDevice(-1, joystick);
    PadMap_SetDevice(PAD_COUNT, joystick);
    EXPECT_EQ(PadMap_GetPadDevice(-1), nullptr);
    EXPECT_EQ(PadMap_GetPadDevice(PAD_COUNT), nullptr);
    EXPECT_EQ(PadMap_GetPadDevice(3), keyboard);
}

// Any pad's Accept, asked pad by pad: the keyboard's four accept keys, a
// joystick's accept button; other keys, and a pad the gates leave out, do
// not count.
TEST_F(PadTest, AnyPadsAcceptAndOnlyAnAccept) {
    const struct {
        const char* script;  // what goes down on frame 1
        u8 lockedPad;        // 255: no pad locked out
        u32 answer;
        u8 lastPad;
    } cases[] = {
        {"1 keyboard RETURN 1\n", 255, 1, 0},
        {"1 keyboard SPACE 1\n", 255, 1, 1},
        {"1 keyboard RMENU 1\n", 255, 1, 2},
        {"1 keyboard SUBTRACT 1\n", 255, 1, 3},
        {"1 keyboard SPACE 1\n1 keyboard SUBTRACT 1\n", 255, 1, 1},  // pads asked in order
        {"1 keyboard SPACE 1\n1 keyboard SUBTRACT 1\n", 1, 1, 3},
        {"1 keyboard SPACE 1\n", 1, 0, 255},
        {"1 keyboard LSHIFT 1\n", 255, 0, 255},  // pad 1's action 5
        {"1 keyboard ESCAPE 1\n", 255, 0, 255},
        {"1 keyboard A 1\n", 255, 0, 255},
        // With a joystick pad 0 plays on it: its accept button counts, and
        // Return is no pad's Accept any more.
        {"0 pad0 button1 0\n1 pad0 button3 1\n", 255, 1, 0},
        {"0 pad0 button1 0\n1 keyboard RETURN 1\n", 255, 0, 255},
    };
    for (const auto& c : cases) {
        Start(c.script);
        Context().lastPad = 255;
        Context().lockOut = c.lockedPad != 255;
        for (u8& lock : Context().padLocks) lock = 0;
        if (c.lockedPad != 255) Context().padLocks[c.lockedPad] = 1;
        Input_UpdateDevices(0.02f);
        EXPECT_EQ(Pad_AnyPadAccept(), 0u) << c.script << "before the press";
        Input_UpdateDevices(0.02f);
        EXPECT_EQ(Pad_AnyPadAccept(), c.answer) << c.script;
        EXPECT_EQ(Context().lastPad, c.lastPad) << c.script;
        Input_Shutdown();
        script_.reset();
    }
    Context().lockOut = 0;
}

TEST_F(PadTest, SticksAreLevelsAndEscapeIsStart) {
    Start("1 pad0 x -1\n1 keyboard ESCAPE 1\n");
    for (int frame = 0; frame < 3; ++frame) {
        Input_UpdateDevices(0.02f);
        EXPECT_EQ(Pad_StickLeft(0), frame >= 1 ? 1u : 0u) << "frame " << frame;
        EXPECT_EQ(Pad_LeftPressed(0), frame == 1 ? 1u : 0u) << "frame " << frame;
        EXPECT_EQ(Pad_StartPressed(PAD_ANY), frame == 1 ? 1u : 0u) << "frame " << frame;
    }
}

}  // namespace
