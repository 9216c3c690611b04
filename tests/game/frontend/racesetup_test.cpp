/*
 * Checks the store that holds the settings and results of a race: what a reset leaves in it, how
 * it cuts long paths, and how it answers indexes outside its tables. Values go in through the
 * setters and are read back through the getters.
 */
#include "game/frontend/racesetup.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

class RaceSetupTest : public testing::Test {
protected:
    // The setup outlives a single test, so each one starts from a reset.
    void SetUp() override { RaceSetup_Reset(); }
};

TEST_F(RaceSetupTest, ResetGivesEmptySlotsHumanDriversAndTheStartTuning) {
    // These values differ from the defaults, so the checks below show that the reset really puts
    // them back.
    RaceSetup_SetGameType(5);
    RaceSetup_SetTimeLimit(60.0f);
    RaceSetup_SetComputerDriven(1, 3);
    RaceSetup_SetVehicleConfig("Vehicles\\Config\\50cc\\Kart", 0);
    RaceSetup_Reset();
    for (u32 slot = 0; slot < RACESETUP_SLOTS; ++slot) {
        EXPECT_STREQ(RaceSetup_GetVehicleConfig(slot), "NONE");
        EXPECT_EQ(RaceSetup_IsComputerDriven(slot), 0);
        const i32 s = static_cast<i32>(slot);
        EXPECT_EQ(RaceSetup_GetCatchUpTimeScale(s), 10.0f);
        EXPECT_EQ(RaceSetup_GetCatchUpTimeBase(s), 2.0f);
        EXPECT_EQ(RaceSetup_GetCatchUpSpeed(s), 0.2f);
        EXPECT_EQ(RaceSetup_GetSlowDownTimeScale(s), 3.0f);
        EXPECT_EQ(RaceSetup_GetSlowDownTimeBase(s), 0.25f);
        EXPECT_EQ(RaceSetup_GetSlowDownSpeed(s), -0.2f);
        EXPECT_EQ(RaceSetup_GetRubberBandMode(s), 3);
    }
    for (u32 t = 0; t < RACESETUP_TRACKS; ++t) EXPECT_STREQ(RaceSetup_GetTrackConfig(t), "NONE");
    EXPECT_EQ(RaceSetup_GetGameType(), 0u);
    EXPECT_EQ(RaceSetup_GetTimeLimit(), 0.0f);
    EXPECT_EQ(RaceSetup_GetMoneyTarget(), 0.0f);
}

TEST_F(RaceSetupTest, PathsAreCutToTheirFieldAndIndexesOutOfRangeAreRefused) {
    const std::string longPath(400, 'x');
    // Slot 15 and track 24 are the last valid indexes. The 400 characters are cut to one less than
    // the field size, which leaves room for the terminating zero.
    RaceSetup_SetVehicleConfig(longPath.c_str(), 15);
    EXPECT_EQ(std::strlen(RaceSetup_GetVehicleConfig(15)), RACESETUP_PATH_CHARS - 1);
    RaceSetup_SetTrackConfig(longPath.c_str(), 24);
    EXPECT_EQ(std::strlen(RaceSetup_GetTrackConfig(24)), RACESETUP_PATH_CHARS - 1);

    // One past the end: the write is dropped and the read gives "NONE", the same answer as for an
    // empty slot.
    RaceSetup_SetVehicleConfig("Kart", 16);
    RaceSetup_SetTrackConfig("Track", 25);
    EXPECT_STREQ(RaceSetup_GetVehicleConfig(16), "NONE");
    EXPECT_STREQ(RaceSetup_GetTrackConfig(25), "NONE");
    RaceSetup_SetResultTime(12.5f, -1);
    RaceSetup_SetCupPoints(10, 16);
    EXPECT_EQ(RaceSetup_GetResultTime(-1), 0.0f);
    EXPECT_EQ(RaceSetup_GetCupPoints(16), 0u);
    EXPECT_EQ(RaceSetup_GetStandingSlot(99), 0);
}

TEST_F(RaceSetupTest, RubberBandDifficultiesGiveTheirModes) {
    const struct {
        u32 difficulty;
        // The order of the cases matters, because slot 5 is not reset between them: 0 and 4 must
        // still show the 2 left by difficulty 3, not the 3 that a reset gives.
        i32 mode;
    } cases[] = {{1, 1}, {2, 3}, {3, 2}, {0, 2}, {4, 2}};  // 0 and 4 keep the mode before
    for (const auto& c : cases) {
        RaceSetup_SetRubberBandDifficulty(5, c.difficulty);
        EXPECT_EQ(RaceSetup_GetRubberBandMode(5), c.mode) << "difficulty " << c.difficulty;
    }
}

TEST_F(RaceSetupTest, PodiumPlacesBeyondThirdAreIgnored) {
    RaceSetup_SetPodiumSlot(2, 7);
    // Places count from 0, so 2 is third place and 3 is already outside; reading it gives 0.
    RaceSetup_SetPodiumSlot(3, 5);
    EXPECT_EQ(RaceSetup_GetPodiumSlot(2), 7);
    EXPECT_EQ(RaceSetup_GetPodiumSlot(3), 0);
}

TEST_F(RaceSetupTest, ComputerDrivenTouchesOnlyBitZero) {
    // The value comes first and the slot second, unlike in the podium and rubber band setters,
    // where the index leads.
    RaceSetup_SetComputerDriven(1, 4);
    EXPECT_EQ(RaceSetup_IsComputerDriven(4), 1);
    RaceSetup_SetComputerDriven(0, 4);
    EXPECT_EQ(RaceSetup_IsComputerDriven(4), 0);
}

}  // namespace
