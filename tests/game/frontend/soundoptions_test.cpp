// The sound options screen: the volumes step in sixteenths while Left or
// Right is held, land on the grid, and come back when the screen is left
// with Back; Accept keeps them and asks for a save.
#include <gtest/gtest.h>

#include <vector>

#include "game/frontend/memcard.h"
#include "game/frontend/memcard_internal.h"
#include "game/frontend/screens.h"
#include "menuscreen_fixture.h"

namespace {

class SoundOptionsTest : public MenuScreenTest {
protected:
    void SetUp() override {
        MenuScreenTest::SetUp();
        FrontEndItem item{};
        item.link = -1;
        items_.assign(5, item);
        for (i32 i = 3; i < 5; ++i) items_[i].style = 1u << ITEMSTYLE_IGNORE;
        Screen(SCREEN_SOUNDOPTIONS).items = items_.data();
        Screen(SCREEN_SOUNDOPTIONS).itemCount = 5;
        Context().history[0] = SCREEN_MAIN;
        Context().history[1] = -1;
        MemCardUI_SetMode(0);
        MemCardUI_State().autosaveArmed = 1;  // a save exists: a settings save can be asked for
    }
    void TearDown() override {
        MemCardUI_State().autosaveArmed = 0;
        MemCardUI_SetMode(0);
        Screen(SCREEN_SOUNDOPTIONS).items = nullptr;
        MenuScreenTest::TearDown();
    }
    std::vector<FrontEndItem> items_;
};

TEST_F(SoundOptionsTest, HoldingRightRaisesTheMusicASixteenthEveryTenthOfASecondToFull) {
    Context().musicVolume = 0.5f;
    Open(SCREEN_SOUNDOPTIONS);
    Keys("0 keyboard RIGHT 1\n");
    std::vector<f32> volumes;
    for (int i = 0; i < 24; ++i) {
        Frame(0.05f);
        volumes.push_back(Context().musicVolume);
    }
    // A step on the first frame, then one every second frame of 0.05 s.
    const std::vector<f32> expected = {0.5625f, 0.5625f, 0.625f, 0.625f, 0.6875f, 0.6875f, 0.75f, 0.75f,
                                       0.8125f, 0.8125f, 0.875f, 0.875f, 0.9375f, 0.9375f, 1.0f,  1.0f,
                                       1.0f,    1.0f,    1.0f,   1.0f,   1.0f,    1.0f,    1.0f,  1.0f};
    EXPECT_EQ(volumes, expected);
    EXPECT_EQ(Context().effectsVolume, 0.0f);
}

TEST_F(SoundOptionsTest, StepsLandOnSixteenthsWithinTheRange) {
    const struct {
        f32 from;
        const char* key;
        f32 to;
    } cases[] = {
        {0.53f, "LEFT", 0.4375f},   // down a step, then down to the grid
        {0.53f, "RIGHT", 0.5625f},  // up a step, then down to the grid
        {0.03f, "LEFT", 0.0f},      {0.0f, "LEFT", 0.0f},
        {0.99f, "RIGHT", 1.0f},     {1.0f, "RIGHT", 1.0f},
        {128.0f / 255.0f, "LEFT", 0.4375f},
    };
    for (const auto& c : cases) {
        Context().effectsVolume = c.from;
        Open(SCREEN_SOUNDOPTIONS);
        Screen(SCREEN_SOUNDOPTIONS).focus = 1;
        Keys(Press(0, c.key));
        Frame();
        EXPECT_EQ(Context().effectsVolume, c.to) << c.from << " " << c.key;
        SoundOptions_Leave(nullptr);
    }
}

TEST_F(SoundOptionsTest, TheSwitchTakesLeftAsOneAndRightAsZero) {
    Open(SCREEN_SOUNDOPTIONS);
    Screen(SCREEN_SOUNDOPTIONS).focus = 2;
    Keys(Press(0, "LEFT") + Press(4, "RIGHT"));
    Frame();
    EXPECT_EQ(Context().soundSwitch, 1u);
    for (int i = 0; i < 5; ++i) Frame();
    EXPECT_EQ(Context().soundSwitch, 0u);
}

TEST_F(SoundOptionsTest, BackRestoresBothVolumesAndAcceptKeepsThemAndAsksForASave) {
    for (const char* leaveKey : {"BACK", "RETURN"}) {
        Context().musicVolume = 0.5f;
        Context().effectsVolume = 0.25f;
        Context().history[0] = SCREEN_MAIN;
        Context().history[1] = -1;
        MemCardUI_SetMode(0);
        Open(SCREEN_SOUNDOPTIONS);
        // Music up two steps, down to effects, effects down one; then leave.
        Keys(Press(1, "RIGHT") + Press(4, "RIGHT") + Press(7, "DOWN") + Press(9, "LEFT") + Press(12, leaveKey));
        for (int i = 0; i < 16; ++i) Frame();
        EXPECT_EQ(Context().currentScreen, SCREEN_MAIN) << leaveKey;
        const bool accepted = std::string(leaveKey) == "RETURN";
        EXPECT_EQ(Context().musicVolume, accepted ? 0.625f : 0.5f) << leaveKey;
        EXPECT_EQ(Context().effectsVolume, accepted ? 0.1875f : 0.25f) << leaveKey;
        EXPECT_EQ(MemCardUI_GetMode(), accepted ? 4 : 0) << leaveKey;
    }
}

}  // namespace
