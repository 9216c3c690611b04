// The pause screens drawn off-screen from the sample game's pictures and
// texts over a plain backdrop.
#include <gtest/gtest.h>

#include "engine/draw/font.h"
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

namespace {

// The text fonts take turns on the front end's help line and secondary
// items (once a second) and on the menus' shimmering lines (ten times a
// second). Whichever font's turn it is, a line must keep its size: the
// sample's fonts share one face, and each is scaled to the main font's
// measure. Two fonts of other faces or sizes, or a scale taken as it is,
// made the help line jump in size and weight every second.
TEST_F(PauseDrawTest, TheTextFontsTakeTurnsWithoutChangingALinesSize) {
    static constexpr const char* kLine = "Left and Right turn the karts round, Enter takes the one in front";
    BitmapFont* fonts[3] = {context.textFonts[0], Font_Load("PC_Font02", "PC"), Font_Load("PC_Font03", "PC")};
    for (BitmapFont* font : fonts) ASSERT_NE(font->font2d, nullptr) << "a text font did not load";
    for (const f32 scale : {0.55f, 0.65f, 1.0f}) {
        Game_ScaleLikeMainFont(fonts[0], scale);
        const f32 width = Font_GetTextWidth(fonts[0], "%s", kLine), height = Font_GetLineHeight(fonts[0]);
        for (int i = 1; i < 3; ++i) {
            Game_ScaleLikeMainFont(fonts[i], scale);
            EXPECT_NEAR(Font_GetTextWidth(fonts[i], "%s", kLine), width, width * 0.02f) << "font " << i + 1 << " at " << scale;
            EXPECT_NEAR(Font_GetLineHeight(fonts[i]), height, height * 0.1f) << "font " << i + 1 << " at " << scale;
        }
    }
    Font_Release(fonts[1]);
    Font_Release(fonts[2]);
}

}  // namespace
