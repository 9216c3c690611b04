// The pause screens drawn off-screen from the sample game's pictures and
// texts over a plain backdrop.
#include <gtest/gtest.h>

#include "game/frontend/gamestate.h"
#include "game/race/world/pausemenu.h"
#include "game/race/world/pausemenu_internal.h"
#include "hud_fixture.h"

namespace {

constexpr u32 kBackdrop = 0xFF5A8AB4u;  // a sky blue that the darkener halves

class PauseDrawTest : public HudDrawTest {
protected:
    void SetUp() override {
        HudDrawTest::SetUp();
        Pause_Init();
    }
    void TearDown() override {
        Pause_Shutdown();
        HudDrawTest::TearDown();
    }
    std::vector<u32> Draw() {
        BeginFrame(kBackdrop);
        Pause_Render();
        return EndFrame();
    }
};

// What makes the picture right: the backdrop darkened to half everywhere;
// the deep blue panel with its gold rim in the middle; "Paused" in yellow,
// then Continue, Restart race, Music, Effects and Quit to menu in dim olive
// but Music, the choice, in yellow; two blue-grey slider grooves beside
// Music and Effects, the music knob three quarters along and the effects
// knob a quarter; a darker band at the foot with the white help line, and
// "Player 1" in orange at its right.
TEST_F(PauseDrawTest, TheMenuWithItsSliders) {
    context.musicVolume = 0.75f;
    context.effectsVolume = 0.25f;
    Pause_SetState(PAUSE_MENU);
    Pause_GetRecord()->selection = PAUSE_MUSIC_VOLUME;
    EXPECT_TRUE(MatchesGoldenImage("pause_menu", Draw()));
}

}  // namespace
