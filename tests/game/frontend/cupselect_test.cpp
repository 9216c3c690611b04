/*
 * Checks how the cup selection locks its cups and hands the chosen cup's tracks to the race
 * set-up. The fixture builds four cups whose track names are heap strings. The screen works on the
 * same item array, so the tests read the lock flags straight from it after CupSelect_Enter and
 * change its track names before CupSelect_Leave.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/format.h"
#include "engine/core/memory.h"
#include "game/frontend/gamestate_internal.h"
#include "game/frontend/screens.h"
#include "screen_fixture.h"

namespace {

class CupSelectTest : public FrontEndTest {
protected:
    void SetUp() override {
        FrontEndTest::SetUp();
        GameState().data.cupCount = 4;
        for (i32 cup = 0; cup < 4; ++cup) {
            FrontEndItem item = Item(0, SCREEN_LAUNCH);
            for (u32 t = 0; t < 4; ++t) {
                const std::string track = "Tracks\\Cup" + std::to_string(cup) + "\\T" + std::to_string(t) + ".cfg";
                // Track names sit in the even slots, so track 2 of a cup is userData[4]. TearDown
                // frees these copies.
                item.userData[2 * t] = Mem_StrDup(track.c_str());
            }
            items_.push_back(item);
        }
        Items(SCREEN_CUPSELECT, items_);
        Context().currentScreen = Context().nextScreen = SCREEN_CUPSELECT;
    }
    void TearDown() override {
        for (FrontEndItem& item : items_) {
            for (char* data : item.userData) Mem_FreeAligned(data);
        }
        FrontEndTest::TearDown();
    }
    std::vector<FrontEndItem> items_;
};

// The cups open for the class chosen on the Engine screen: the rest are locked.
TEST_F(CupSelectTest, CupsBeyondThoseOpenForTheClassAreLocked) {
    // With {4, 2, 0} open and class 1, two cups are open, so the third and fourth are locked. A
    // class with none open locks all four.
    const struct {
        i32 engineClass;
        u32 open[3];  // cups open per class
        std::vector<u32> locked;
    } cases[] = {
        {0, {1, 0, 0}, {0, 1, 1, 1}},
        {1, {4, 2, 0}, {0, 0, 1, 1}},
        {2, {4, 4, 4}, {0, 0, 0, 0}},
        {2, {4, 4, 0}, {1, 1, 1, 1}},
        {-1, {3, 0, 0}, {0, 0, 0, 1}},  // back from the Engine screen: 50cc
    };
    for (const auto& c : cases) {
        for (i32 k = 0; k < 3; ++k) Progress_SetCupsUnlocked(k, c.open[k]);
        Context().screens[SCREEN_ENGINE].result = c.engineClass;
        CupSelect_Enter(nullptr);
        std::vector<u32> locked;
        for (const FrontEndItem& item : items_) locked.push_back(item.locked);
        EXPECT_EQ(locked, c.locked) << "class " << c.engineClass;
        EXPECT_EQ(Context().lockOut, 1u);
    }
}

TEST_F(CupSelectTest, LeavingWritesTheFocusedCupsFourTracksThenNone) {
    Screen(SCREEN_CUPSELECT).focus = 1;
    CupSelect_Leave(nullptr);
    for (u32 t = 0; t < 4; ++t) {
        EXPECT_EQ(std::string(RaceSetup_GetTrackConfig(t)), "Tracks\\Cup1\\T" + std::to_string(t) + ".cfg");
    }
    EXPECT_STREQ(RaceSetup_GetTrackConfig(4), "NONE");

    // A cup that names fewer tracks ends early instead of racing a missing one.
    Mem_FreeAligned(items_[2].userData[4]);
    // Cleared because TearDown frees every slot and would otherwise free this string twice.
    // Leaving then writes tracks 0 and 1, ends the list with NONE at index 2 and prints a message
    // to stderr.
    items_[2].userData[4] = nullptr;
    Screen(SCREEN_CUPSELECT).focus = 2;
    testing::internal::CaptureStderr();
    CupSelect_Leave(nullptr);
    EXPECT_NE(testing::internal::GetCapturedStderr(), "");
    EXPECT_STREQ(RaceSetup_GetTrackConfig(1), "Tracks\\Cup2\\T1.cfg");
    EXPECT_STREQ(RaceSetup_GetTrackConfig(2), "NONE");
}

}  // namespace
