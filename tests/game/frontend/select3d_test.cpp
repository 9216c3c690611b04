// The 3D player-select screens: the carousel's turn, the commits of the
// carousel and the showroom into the race set-up, and screens without any
// vehicle.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "base/format.h"
#include "game/frontend/gamestate.h"
#include "game/frontend/racesetup.h"
#include "game/frontend/screens.h"
#include "game/frontend/showroom_layout.h"
#include "menuscreen_fixture.h"

namespace {

// Twelve Lefts, each once the ring has settled: the ring goes once round
// in steps of 30 degrees and ends where it began, without a jump.
TEST(ShowroomTurn, TwelveLeftsTurnTheRingOnceRoundWithoutAJump) {
    constexpr u32 kVehicles = 12;
    ShowroomTurn turn{};
    Showroom_TurnTo(&turn, 0, kVehicles);
    const f32 start = turn.current;
    f32 travelled = 0.0f, largest = 0.0f;
    for (int press = 0; press < 12; ++press) {
        ASSERT_FALSE(Showroom_IsTurning(&turn));
        Showroom_Step(&turn, kVehicles, 1);
        // At the wrap the angle moves by a whole turn: the target stays a
        // step ahead.
        EXPECT_NEAR(turn.target - turn.current, 30.0f, 1e-3f) << press;
        f32 previous = turn.current;
        for (int frame = 0; frame < 200 && turn.current != turn.target; ++frame) {
            Showroom_Follow(&turn, 0.02f);
            const f32 seen = std::fmod(turn.current - previous + 720.0f, 360.0f);
            largest = std::max(largest, seen);
            travelled += seen;
            previous = turn.current;
        }
        EXPECT_EQ(turn.current, turn.target) << press;
    }
    EXPECT_EQ(turn.selected, 0u);
    EXPECT_NEAR(std::fmod(turn.current - start + 720.0f, 360.0f), 0.0f, 1e-3f);
    EXPECT_NEAR(travelled, 360.0f, 0.5f);
    EXPECT_LT(largest, 10.0f);
}

TEST(ShowroomTurn, InputWaitsWhileTheRingIsFiveDegreesOrMoreFromItsTarget) {
    ShowroomTurn turn{};
    Showroom_TurnTo(&turn, 0, 12);
    Showroom_Step(&turn, 12, -1);  // Right from the first: the last, the other way round
    EXPECT_EQ(turn.selected, 11u);
    EXPECT_NEAR(turn.target - turn.current, -30.0f, 1e-3f);
    EXPECT_TRUE(Showroom_IsTurning(&turn));
    turn.current = turn.target + 4.9f;
    EXPECT_FALSE(Showroom_IsTurning(&turn));
}

class Select3DTest : public MenuScreenTest {
protected:
    void SetUp() override {
        MenuScreenTest::SetUp();
        Config("GameData.cfg", "GameData\n    Misc\n        UseTimeUnlock = TRUE\n");
        GameData_Load();
        Game_SetMaxVehicles(8);
        Game_SetDifficulty(2);
        RawFile("Karts/Kart.lws", "LWSC\r\n1\r\n\r\nAddNullObject Body\r\nShowObject 6 3\r\n");
        Context().lastPad = 0;
        Screen(SCREEN_PLAYGAME).result = 1;
        Screen(SCREEN_ENGINE).result = 0;
    }
    // The race showroom loaded, player 1 presses Enter on his kart, and the
    // screen is left for `next`.
    void ChooseAKartForARace(i32 next) {
        Screen(SCREEN_PLAYGAME).result = 2;
        Screen(SCREEN_PLAYERSELECT3D_2).id = SCREEN_PLAYERSELECT3D_2;
        PlayerSelect3D2_Load(nullptr);
        Open(SCREEN_PLAYERSELECT3D_2);
        Keys(Press(0, "RETURN"));
        for (int i = 0; i < 3; ++i) Frame();
        Context().nextScreen = next;
        PlayerSelect3D2_Leave(nullptr);
    }
    // n vehicles "K0.cfg" ... in the entry table, each with a front-end scene.
    void Vehicles(u32 n) {
        Context().entryCount = n;
        for (u32 k = 0; k < n; ++k) {
            Fmt_Print(Context().entries[k], GAME_ENTRY_CHARS, "K%u.cfg", k);
            Config("Vehicles/Config/50cc/K" + std::to_string(k) + ".cfg",
                   "VhRaycastVehicle\n    General\n        Name = Kart " + std::to_string(k) +
                       "\n        FrontEndLws = Karts\\Kart.lws\n");
        }
    }
    static std::string VehicleOf(u32 slot) { return RaceSetup_GetVehicleConfig(slot); }
};

TEST_F(Select3DTest, TheCarouselRunsATimeUnlockForAVehicleNotYetWon) {
    Vehicles(9);
    for (bool won : {false, true}) {
        Progress_SetFlagA(1, won ? 1 : 0);
        Open(SCREEN_PLAYERSELECT3D);
        Keys(Press(0, "LEFT"));  // the second vehicle
        for (int i = 0; i < 40; ++i) Frame();
        PlayerSelect3D_Leave(nullptr);
        EXPECT_EQ(RaceSetup_GetGameType(), won ? GAMETYPE_FREE_DRIVE : GAMETYPE_TIME_UNLOCK) << won;
        EXPECT_EQ(VehicleOf(0), "Vehicles\\Config\\50cc\\K1.cfg") << won;
        EXPECT_EQ(RaceSetup_IsComputerDriven(0), 0) << won;
        EXPECT_EQ(Game_GetViewCount(), 1u);
        if (won) {
            // A free drive: the kart alone, lap after lap.
            EXPECT_EQ(Game_GetVehicleCount(), 1u);
            EXPECT_EQ(VehicleOf(1), "NONE");
            continue;
        }
        // The time unlock: one lap against the clock and one rival, the
        // ninth vehicle, driven by the computer; nobody else races.
        EXPECT_EQ(Game_GetLapCount(), 1u);
        EXPECT_EQ(VehicleOf(1), "Vehicles\\Config\\50cc\\K8.cfg");
        EXPECT_EQ(RaceSetup_IsComputerDriven(1), 1);
        EXPECT_EQ(Game_GetVehicleCount(), 2u);
        for (u32 slot = 2; slot < 8; ++slot) EXPECT_EQ(VehicleOf(slot), "NONE") << slot;
        EXPECT_EQ(Context().onlyPad, -1);
    }
}

// A game of eight vehicles, like the sample, has no ninth vehicle for the
// time unlock's rival: a computer kart drawn from the others takes its
// place, never a slot naming no vehicle.
TEST_F(Select3DTest, WithoutANinthVehicleTheTimeUnlockRacesAComputerKartInItsPlace) {
    Vehicles(8);
    Open(SCREEN_PLAYERSELECT3D);
    for (int i = 0; i < 40; ++i) Frame();
    PlayerSelect3D_Leave(nullptr);
    EXPECT_EQ(RaceSetup_GetGameType(), GAMETYPE_TIME_UNLOCK);
    EXPECT_EQ(VehicleOf(0), "Vehicles\\Config\\50cc\\K0.cfg");
    ASSERT_EQ(Game_GetVehicleCount(), 2u);
    EXPECT_NE(VehicleOf(1), "NONE");
    EXPECT_NE(VehicleOf(1), VehicleOf(0));
}

TEST_F(Select3DTest, TheShowroomCommitsOneKartForASingleVehicleOrATimeUnlock) {
    Vehicles(4);
    Screen(SCREEN_PLAYERSELECT3D_2).id = SCREEN_PLAYERSELECT3D_2;
    PlayerSelect3D2_Load(nullptr);
    const struct {
        const char* name;
        u32 timeUnlocked;
        u32 gameType;
    } cases[] = {
        {"not yet unlocked by time", 0, GAMETYPE_TIME_UNLOCK},
        {"unlocked by time", 1, GAMETYPE_FREE_DRIVE},
    };
    for (const auto& c : cases) {
        Progress_SetTimeUnlock(2, c.timeUnlocked);
        Open(SCREEN_PLAYERSELECT3D_2);
        Keys(Press(0, "RIGHT") + Press(2, "RIGHT") + Press(4, "RETURN"));
        for (int i = 0; i < 8; ++i) Frame();
        EXPECT_EQ(Screen(SCREEN_PLAYERSELECT3D_2).override, 0u) << c.name;
        Context().nextScreen = SCREEN_LEVELSELECT;
        PlayerSelect3D2_Leave(nullptr);
        EXPECT_EQ(RaceSetup_GetGameType(), c.gameType) << c.name;
        EXPECT_EQ(VehicleOf(0), "Vehicles\\Config\\50cc\\K2.cfg") << c.name;
        EXPECT_EQ(Game_GetVehicleCount(), 1u) << c.name;
        EXPECT_EQ(VehicleOf(1), "NONE") << c.name;
    }
    PlayerSelect3D2_Free(nullptr);
}

// A kart that won its time unlock in a qualifying run runs free time trials
// against its ghost from then on; and a single race after a time trial
// runs the usual three laps, whatever the race before it ran.
TEST_F(Select3DTest, AQualifiedKartRunsTheTimeTrialAndTheNextRaceRunsThreeLaps) {
    Vehicles(9);
    Game_SetLapCount(10);  // a ten-lap single race before
    Progress_SetTimeUnlock(0, 1);
    Open(SCREEN_PLAYERSELECT3D);
    for (int i = 0; i < 4; ++i) Frame();
    PlayerSelect3D_Leave(nullptr);
    EXPECT_EQ(RaceSetup_GetGameType(), GAMETYPE_FREE_DRIVE);
    RaceSetup_SetGameType(GAMETYPE_SINGLE_RACE);
    EXPECT_EQ(Game_GetLapCount(), 3u) << "the carousel left the ten laps of the race before";
    Progress_SetTimeUnlock(0, 0);
    Open(SCREEN_PLAYERSELECT3D);
    for (int i = 0; i < 4; ++i) Frame();
    PlayerSelect3D_Leave(nullptr);
    EXPECT_EQ(RaceSetup_GetGameType(), GAMETYPE_TIME_UNLOCK);

    ChooseAKartForARace(SCREEN_LEVELSELECT);
    EXPECT_EQ(RaceSetup_GetGameType(), GAMETYPE_SINGLE_RACE);
    EXPECT_EQ(Game_GetLapCount(), 3u);
    PlayerSelect3D2_Free(nullptr);
}

TEST_F(Select3DTest, TheShowroomFillsTheFieldForARaceAndOnlyResetsWhenLeftBackwards) {
    Vehicles(4);
    ChooseAKartForARace(SCREEN_CUPSELECT);
    EXPECT_EQ(RaceSetup_GetGameType(), GAMETYPE_SINGLE_RACE);
    EXPECT_EQ(Game_GetVehicleCount(), 8u);
    EXPECT_EQ(VehicleOf(0), "Vehicles\\Config\\50cc\\K0.cfg");
    EXPECT_EQ(RaceSetup_IsComputerDriven(0), 0);
    for (u32 slot = 1; slot < 8; ++slot) {
        EXPECT_EQ(RaceSetup_IsComputerDriven(slot), 1) << slot;
        EXPECT_NE(VehicleOf(slot), VehicleOf(0)) << slot;
    }

    Open(SCREEN_PLAYERSELECT3D_2);
    Context().nextScreen = SCREEN_PLAYGAME;
    PlayerSelect3D2_Leave(nullptr);
    EXPECT_EQ(RaceSetup_GetGameType(), GAMETYPE_CUP);
    EXPECT_EQ(VehicleOf(0), "NONE");
    PlayerSelect3D2_Free(nullptr);
}

// Two players never hold the same kart: player 2 joins on the first kart
// nobody holds and, stepping left, passes over player 1's to the last; the
// race gets the two karts they chose.
TEST_F(Select3DTest, TwoPlayersNeverHoldTheSameKart) {
    Vehicles(4);
    Screen(SCREEN_PLAYGAME).result = 2;
    Screen(SCREEN_PLAYERSELECT3D_2).id = SCREEN_PLAYERSELECT3D_2;
    PlayerSelect3D2_Load(nullptr);
    Open(SCREEN_PLAYERSELECT3D_2);
    Keys(Press(0, "D") + Press(40, "A") + Press(80, "RETURN") + Press(82, "SPACE"));
    for (int i = 0; i < 100; ++i) Frame();
    Context().nextScreen = SCREEN_LEVELSELECT;
    PlayerSelect3D2_Leave(nullptr);
    EXPECT_EQ(VehicleOf(0), "Vehicles\\Config\\50cc\\K0.cfg");
    EXPECT_EQ(VehicleOf(1), "Vehicles\\Config\\50cc\\K3.cfg");
    EXPECT_EQ(RaceSetup_IsComputerDriven(1), 0);
    PlayerSelect3D2_Free(nullptr);
}

// Stepping directly in a showroom of four karts, player 1 on the first and
// player 2 (joined with D) on the second: a step goes round the showroom
// either way and passes over the other player's kart; a player who has not
// joined, or no player, does not step.
TEST_F(Select3DTest, ShowroomStepsGoRoundAndPassOverTheOtherPlayersKart) {
    Vehicles(4);
    Screen(SCREEN_PLAYGAME).result = 2;
    Screen(SCREEN_PLAYERSELECT3D_2).id = SCREEN_PLAYERSELECT3D_2;
    PlayerSelect3D2_Load(nullptr);
    Open(SCREEN_PLAYERSELECT3D_2);
    Keys(Press(0, "D"));
    Frame();
    const struct {
        i8 player, dir;
        u32 changed;
    } steps[] = {
        {0, -1, 1},  // 0 -> 3, round the back
        {0, 1, 1},   // 3 -> 0, round the front
        {0, 1, 1},   // 0 -> 2, past player 2's kart
        {1, 1, 1},   // 1 -> 3, past player 1's
        {2, 1, 0},
        {-1, 1, 0},
        {4, 1, 0},
    };
    for (const auto& s : steps)
        EXPECT_EQ(PlayerSelect3D2_StepVehicle(s.player, s.dir), s.changed) << int(s.player) << " " << int(s.dir);
    Context().nextScreen = SCREEN_LEVELSELECT;
    PlayerSelect3D2_Leave(nullptr);
    EXPECT_EQ(VehicleOf(0), "Vehicles\\Config\\50cc\\K2.cfg");
    EXPECT_EQ(VehicleOf(1), "Vehicles\\Config\\50cc\\K3.cfg");
    PlayerSelect3D2_Free(nullptr);
    EXPECT_EQ(PlayerSelect3D2_StepVehicle(0, 1), 0u) << "no showroom loaded";
}

TEST_F(Select3DTest, WithoutVehiclesBothScreensStayBlockedAndDrawNothing) {
    Vehicles(0);
    Screen(SCREEN_PLAYERSELECT3D_2).id = SCREEN_PLAYERSELECT3D_2;
    PlayerSelect3D2_Load(nullptr);
    Keys(Press(0, "LEFT") + Press(2, "RIGHT") + Press(4, "RETURN"));
    for (i32 screen : {SCREEN_PLAYERSELECT3D, SCREEN_PLAYERSELECT3D_2}) {
        Open(screen);
        for (int i = 0; i < 8; ++i) {
            Frame();
            FrontEnd_GetCallbacks(screen).draw(nullptr);
        }
        EXPECT_EQ(Screen(screen).override, 1u) << screen;
        EXPECT_EQ(Context().nextScreen, screen);
        FrontEnd_GetCallbacks(screen).leave(nullptr);
    }
    PlayerSelect3D2_Free(nullptr);
}

}  // namespace
