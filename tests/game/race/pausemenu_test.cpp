#include "game/race/world/pausemenu.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/platform/input.h"
#include "game/frontend/context_fixture.h"
#include "game/frontend/gamestate.h"
#include "scripted_keys.h"

namespace {

// The pause menu alone, driven by scripted keys: Escape is Start, Return
// accepts, the arrows move and hold the sliders. One frame is 0.05 s.
class PauseTest : public ContextTest {
protected:
    void TearDown() override {
        Pause_Shutdown();
        keys_.reset();
        ContextTest::TearDown();
    }
    void Keys(const std::string& script) {
        keys_.reset();
        keys_ = std::make_unique<ScriptedKeys>(script);
        Pause_Init();
        Game_SetFrameTime(0.05f);
    }
    // Runs frames 1..n; the results of each.
    std::vector<u32> Frames(u32 n) {
        std::vector<u32> results;
        for (u32 i = 0; i < n; ++i) {
            Input_UpdateDevices(0.05f);
            results.push_back(Pause_Update());
        }
        return results;
    }
    std::unique_ptr<ScriptedKeys> keys_;
};

std::string Tap(int f, const char* key) { return ScriptedKeys::Tap(f, key); }

std::vector<u32> Only(u32 n, u32 at, u32 value) {
    std::vector<u32> v(n, 0);
    v[at - 1] = value;
    return v;
}

TEST_F(PauseTest, StartPausesAndStartOrContinueResumes) {
    Keys(Tap(1, "ESCAPE") + Tap(3, "ESCAPE") + Tap(5, "ESCAPE") + Tap(7, "RETURN"));
    Frames(1);
    EXPECT_EQ(Pause_GetState(), PAUSE_MENU);
    EXPECT_EQ(Pause_GetSelection(), PAUSE_CONTINUE);
    EXPECT_EQ(Pause_IsActive(), 1u);
    EXPECT_EQ(Context().onlyPad, 0);  // only the pausing pad drives the menu
    Frames(2);
    EXPECT_EQ(Pause_GetState(), PAUSE_HIDDEN);  // Start resumes at once
    Frames(1);
    EXPECT_EQ(Context().onlyPad, -1);  // unpaused, any pad drives the menus again
    Frames(1);
    EXPECT_EQ(Pause_GetState(), PAUSE_MENU);
    EXPECT_EQ(Frames(2), (std::vector<u32>{0, 0}));  // accept on continue
    EXPECT_EQ(Pause_GetState(), PAUSE_HIDDEN);
}

TEST_F(PauseTest, RestartAsksFirstAndNoGoesBackToTheMenu) {
    Keys(Tap(1, "ESCAPE") + Tap(3, "DOWN") + Tap(5, "RETURN") + Tap(7, "RETURN") + Tap(9, "RETURN") +
         "11 keyboard UP 1\n12 keyboard UP 0\n" + Tap(13, "RETURN"));
    Frames(4);
    EXPECT_EQ(Pause_GetSelection(), PAUSE_RESTART);
    Frames(2);
    EXPECT_EQ(Pause_GetState(), PAUSE_ARE_YOU_SURE);
    EXPECT_EQ(Pause_GetChoice(), 0u);  // no is chosen first
    Frames(2);
    EXPECT_EQ(Pause_GetState(), PAUSE_MENU);  // no: back to the menu
    Frames(2);
    EXPECT_EQ(Pause_GetState(), PAUSE_ARE_YOU_SURE);
    Frames(2);
    EXPECT_EQ(Pause_GetChoice(), 1u);
    EXPECT_EQ(Frames(2), Only(2, 1, PAUSE_RESULT_RESTART));
    EXPECT_EQ(Pause_IsActive(), 0u);
}

TEST_F(PauseTest, QuitAsksAndAnswersQuit) {
    std::string keys = Tap(1, "ESCAPE");
    for (int i = 0; i < 6; ++i) keys += Tap(3 + 2 * i, "DOWN");  // past the end stays on quit
    keys += Tap(15, "RETURN") + Tap(17, "UP") + Tap(19, "RETURN");
    Keys(keys);
    Frames(14);
    EXPECT_EQ(Pause_GetSelection(), PAUSE_QUIT);
    Frames(4);
    EXPECT_EQ(Pause_GetChoice(), 1u);
    EXPECT_EQ(Frames(2), Only(2, 1, PAUSE_RESULT_QUIT));
}

// Held right on the music slider: one sixteenth every 0.1 s, on the
// sixteenths, until the top; left lowers the effects the same way.
TEST_F(PauseTest, SlidersMoveInSixteenthsWhileHeld) {
    Context().musicVolume = 0.3f;
    Context().effectsVolume = 0.0625f;
    Keys(Tap(1, "ESCAPE") + Tap(3, "DOWN") + Tap(5, "DOWN") + "7 keyboard RIGHT 1\n40 keyboard RIGHT 0\n" +
         Tap(41, "DOWN") + "43 keyboard LEFT 1\n60 keyboard LEFT 0\n");
    Frames(6);
    EXPECT_EQ(Pause_GetSelection(), PAUSE_MUSIC_VOLUME);
    std::vector<f32> music;
    for (int i = 0; i < 4; ++i) {
        Frames(1);
        music.push_back(Context().musicVolume);
    }
    EXPECT_EQ(music, (std::vector<f32>{0.3125f, 0.3125f, 0.375f, 0.375f}));
    Frames(30);
    EXPECT_EQ(Context().musicVolume, 1.0f);
    Frames(20);
    EXPECT_EQ(Pause_GetSelection(), PAUSE_EFFECTS_VOLUME);
    EXPECT_EQ(Context().effectsVolume, 0.0f);
    EXPECT_EQ(Context().musicVolume, 1.0f);
}

TEST_F(PauseTest, TheRacesOtherQuestions) {
    const struct {
        u32 state;
        const char* keys;
        u32 result;
    } cases[] = {
        {PAUSE_REPLAY_LEVEL, "1 keyboard UP 1\n2 keyboard UP 0\n3 keyboard RETURN 1\n4 keyboard RETURN 0\n",
         PAUSE_RESULT_RESTART},
        {PAUSE_REPLAY_LEVEL, "3 keyboard RETURN 1\n4 keyboard RETURN 0\n", PAUSE_RESULT_END_RACE},
        {PAUSE_LAP_TOO_LONG, "3 keyboard RETURN 1\n4 keyboard RETURN 0\n", PAUSE_RESULT_RESTART},
    };
    for (const auto& c : cases) {
        Keys(c.keys);
        Pause_SetState(c.state);
        EXPECT_EQ(Frames(4), Only(4, 3, c.result)) << c.state << c.keys;
        EXPECT_EQ(Pause_GetState(), PAUSE_HIDDEN);
    }
}

}  // namespace
