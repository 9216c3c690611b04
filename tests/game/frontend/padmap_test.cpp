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
