#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/memory.h"
#include "game/frontend/gamestate_internal.h"
#include "game/frontend/screens.h"
#include "screen_fixture.h"

namespace {

class LevelSelectTest : public FrontEndTest {
protected:
    void Open(i32 screen, u32 count) {
        for (u32 i = 0; i < count; ++i) {
            FrontEndItem item = Item(0, SCREEN_LAUNCH);
            const std::string base = "Tracks\\L" + std::to_string(i);
            item.userData[0] = Mem_StrDup((base + "\\Day.cfg").c_str());
            item.userData[1] = Mem_StrDup((base + "\\Night.cfg").c_str());
            items_.push_back(item);
        }
        Items(screen, items_);
        Context().currentScreen = Context().nextScreen = screen;
        FrontEnd_GetCallbacks(screen).enter(nullptr);
    }
    void TearDown() override {
        for (FrontEndItem& item : items_) {
            for (char* data : item.userData) Mem_FreeAligned(data);
        }
        FrontEndTest::TearDown();
    }
    std::vector<FrontEndItem> items_;
};

// Without night mode and lap choice one Accept goes straight on with the
// level's usual track.
TEST_F(LevelSelectTest, OneAcceptGoesOnWhenNoRowIsOpen) {
    GameState().data.nightModeStars = -1;
    Keys(Presses({"DOWN", "RETURN"}));
    Open(SCREEN_LEVELSELECT, 3);
    for (int f = 0; f < 4; ++f) Frame();
    EXPECT_EQ(Context().nextScreen, SCREEN_LAUNCH);
    EXPECT_EQ(Screen(SCREEN_LEVELSELECT).focus, 1);
    FrontEnd_Update(nullptr, 0.05f);  // the switch, with the leave callback
    EXPECT_STREQ(RaceSetup_GetTrackConfig(0), "Tracks\\L1\\Day.cfg");
    EXPECT_STREQ(RaceSetup_GetTrackConfig(1), "NONE");
}

// With night mode open and the lap choice on, Accept walks the rows (level,
// variant, laps) with the focus held, Left/Right set each row, and the
// Accept on the last row goes on.
TEST_F(LevelSelectTest, RowsOfVariantAndLapsThenOn) {
    GameState().data.nightModeStars = 0;
    GameState().data.lapChoice = 1;
    Keys(Presses({"RETURN", "RIGHT", "RETURN", "RIGHT", "RIGHT", "RIGHT", "LEFT", "RETURN"}));
    Open(SCREEN_LEVELSELECT, 2);
    std::vector<u32> laps, still;
    for (int f = 0; f < 16; ++f) {
        Frame();
        if (f % 2 == 0) {
            laps.push_back(Game_GetLapCount());
            still.push_back(Screen(SCREEN_LEVELSELECT).isStatic);
        }
    }
    // Right, Right, Right from 3 gives 5, 10, 10; Left then 5.
    EXPECT_EQ(laps, (std::vector<u32>{0, 0, 0, 5, 10, 10, 5, 5}));
    EXPECT_EQ(still, (std::vector<u32>{1, 1, 1, 1, 1, 1, 1, 1}));
    EXPECT_EQ(Context().nextScreen, SCREEN_LAUNCH);
    FrontEnd_Update(nullptr, 0.05f);
    EXPECT_STREQ(RaceSetup_GetTrackConfig(0), "Tracks\\L0\\Night.cfg") << "Right on the variant row chose night";
}

// The lap row shows 3 at entry: a race left straight through it runs 3
// laps, whatever lap setting an earlier game left behind.
TEST_F(LevelSelectTest, TheRaceRunsTheLapsTheRowShowsWhenTheyWereNotChanged) {
    GameState().data.nightModeStars = -1;
    GameState().data.lapChoice = 1;
    Game_SetLapCount(9999);
    Keys(Presses({"RETURN", "RETURN"}));
    Open(SCREEN_LEVELSELECT, 1);
    for (int f = 0; f < 4; ++f) Frame();
    ASSERT_EQ(Context().nextScreen, SCREEN_LAUNCH);
    FrontEnd_Update(nullptr, 0.05f);
    EXPECT_EQ(Game_GetLapCount(), 3u);
}

TEST_F(LevelSelectTest, LeavingBackwardsWritesNoTrack) {
    GameState().data.nightModeStars = -1;
    Open(SCREEN_LEVELSELECT, 1);
    RaceSetup_SetTrackConfig("Tracks\\Kept.cfg", 0);
    Context().nextScreen = SCREEN_PLAYERSELECT;
    LevelSelect_Leave(nullptr);
    EXPECT_STREQ(RaceSetup_GetTrackConfig(0), "Tracks\\Kept.cfg");
}

// The grids run from the chosen level to the end of its group of five (or
// two): "level%d.cfg" by each item's ReturnValue, or its place when that is
// not above 0.
TEST_F(LevelSelectTest, GridsWriteTheRunToTheEndOfTheGroup) {
    const struct {
        i32 screen;
        i32 focus;
        std::vector<std::string> tracks;
    } cases[] = {
        {SCREEN_LEVELSELECT2, 7, {"level8.cfg", "level9.cfg", "level10.cfg", "NONE"}},
        {SCREEN_LEVELSELECT2, 4, {"level5.cfg", "NONE"}},
        {SCREEN_LEVELSELECT3, 2, {"level3.cfg", "level21.cfg", "NONE"}},
        {SCREEN_LEVELSELECT3, 3, {"level21.cfg", "NONE"}},
    };
    Open(SCREEN_LEVELSELECT2, 10);
    items_[3].returnValue = 21;
    for (const auto& c : cases) {
        Items(c.screen, items_);
        Context().currentScreen = c.screen;
        Context().nextScreen = SCREEN_LAUNCH;
        Screen(c.screen).focus = c.focus;
        FrontEnd_GetCallbacks(c.screen).leave(nullptr);
        for (u32 i = 0; i < c.tracks.size(); ++i) {
            EXPECT_EQ(RaceSetup_GetTrackConfig(i), c.tracks[i]) << c.screen << " from " << c.focus << " entry " << i;
        }
    }
}

// Every numbered level reads as locked: the cursor never leaves its cell,
// and every Accept frame lets the link be followed.
TEST_F(LevelSelectTest, AGridOfLockedLevelsKeepsItsCursor) {
    Keys(Presses({"DOWN", "RIGHT", "UP", "LEFT"}));
    Open(SCREEN_LEVELSELECT2, 30);
    for (int f = 0; f < 8; ++f) Frame();
    EXPECT_EQ(Screen(SCREEN_LEVELSELECT2).focus, 0);
    EXPECT_EQ(Screen(SCREEN_LEVELSELECT2).override, 1u);
    EXPECT_EQ(LevelGrid_IsLocked(3), 1u);
    EXPECT_EQ(LevelGrid_IsLocked(300), 1u);
}

}  // namespace
