// The controller options screens: the opening pad's controller type is put
// back on its map when the screen is left, and the button tour runs with
// any number of items.
#include <gtest/gtest.h>

#include <vector>

#include "game/frontend/padmap.h"
#include "game/frontend/screens.h"
#include "menuscreen_fixture.h"

namespace {

using ControllerOptionsTest = MenuScreenTest;

TEST_F(ControllerOptionsTest, LeavingReloadsTheOpeningPadsMapFromItsType) {
    PadMap_SetControllerType(2, 1);
    const u16 accept = PadMap_GetButton(2, PAD_ACTION_ACCEPT);
    PadMap_SetButton(2, PAD_ACTION_ACCEPT, 999);  // changed by other means
    const u16 otherPad = PadMap_GetButton(1, PAD_ACTION_ACCEPT);
    Context().lastPad = 2;
    Open(SCREEN_CONTROLLEROPTIONS);
    EXPECT_EQ(Context().onlyPad, 2);
    for (int i = 0; i < 5; ++i) Frame();
    ControllerOptions_Leave(nullptr);
    EXPECT_EQ(PadMap_GetControllerType(2), 1u);
    EXPECT_EQ(PadMap_GetButton(2, PAD_ACTION_ACCEPT), accept);
    EXPECT_EQ(PadMap_GetButton(1, PAD_ACTION_ACCEPT), otherPad);
    EXPECT_EQ(Context().onlyPad, -1);
}

TEST_F(ControllerOptionsTest, TheTourRunsWithOrWithoutItems) {
    std::vector<FrontEndItem> items(6);
    for (size_t i = 0; i < items.size(); ++i) {
        items[i].link = -1;
        items[i].returnValue = static_cast<i32>(i) * 4;  // some past the last button
    }
    for (i32 count : {0, 6}) {
        Screen(SCREEN_CONTROLLEROPTIONS2).items = items.data();
        Screen(SCREEN_CONTROLLEROPTIONS2).itemCount = count;
        Open(SCREEN_CONTROLLEROPTIONS2);
        for (int i = 0; i < 150; ++i) {
            Frame();
            ControllerOptions2_Draw(nullptr);
        }
        EXPECT_EQ(Context().nextScreen, SCREEN_CONTROLLEROPTIONS2);
        ControllerOptions2_Leave(nullptr);
    }
    Screen(SCREEN_CONTROLLEROPTIONS2).items = nullptr;
    opened_ = false;
}

}  // namespace
