#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "base/crand.h"
#include "base/format.h"
#include "datafolder_fixture.h"
#include "engine/assets/matanim.h"
#include "engine/core/blockpool.h"
#include "game/frontend/frontend.h"
#include "game/frontend/gamestate_internal.h"
#include "game/frontend/playerselect.h"
#include "game/frontend/screens.h"
#include "screen_fixture.h"

namespace {

const char* const kNames[SELECT_CHARACTERS] = {"Sunny.cfg", "Blaze.cfg", "Fern.cfg",   "Comet.cfg",
                                               "Pip.cfg",   "Rook.cfg",  "Marlow.cfg", "Tansy.cfg"};

void FillEntries(GameContext& context) {
    for (u32 k = 0; k < SELECT_CHARACTERS; ++k) Fmt_Copy(context.entries[k], GAME_ENTRY_CHARS, kNames[k]);
    context.entryCount = SELECT_CHARACTERS;
}

PlayerSelectState OnePlayer(u8 pad, i8 character) {
    PlayerSelectState state{};
    for (PlayerSelectPlayer& p : state.players) {
        p.notJoined = 1;
        p.pad = SELECT_NONE;
    }
    state.players[pad] = {0, character, 1, pad};
    state.joinedCount = 1;
    return state;
}

class PlayerSelectCommitTest : public DataFolderTest {
protected:
    void SetUp() override {
        DataFolderTest::SetUp();
        FillEntries(Context());
        Game_SetMaxVehicles(8);
    }
    void Choose(i32 engineClass, i32 playGame, u32 difficulty) {
        Context().screens[SCREEN_ENGINE].result = engineClass;
        Context().screens[SCREEN_PLAYGAME].result = playGame;
        Game_SetDifficulty(difficulty);
    }
};

// One player on the first screen at 150cc and difficulty 3: slot 0 is the
// player's, the seven others are computer drivers on seven other
// characters, every slot catches up at 2/88 over 48 seconds.
TEST_F(PlayerSelectCommitTest, OnePlayerAt150ccDifficulty3) {
    Choose(2, 0, 3);
    const PlayerSelectState state = OnePlayer(0, 3);
    PlayerSelect_Commit(&state, PLAYERSELECT_FIRST);

    EXPECT_EQ(RaceSetup_IsComputerDriven(0), 0);
    EXPECT_EQ(Context().playerEntry[0], 3);
    EXPECT_EQ(Context().playerPad[0], 0);
    EXPECT_EQ(Context().slotComputer[0], 0u);
    EXPECT_STREQ(RaceSetup_GetVehicleConfig(0), "Vehicles\\Config\\150cc\\Comet.cfg");
    std::set<u8> characters = {3};
    for (u32 slot = 1; slot < 8; ++slot) {
        EXPECT_EQ(RaceSetup_IsComputerDriven(slot), 1) << slot;
        EXPECT_EQ(Context().slotComputer[slot], 1u) << slot;
        characters.insert(Context().playerEntry[slot]);
        const std::string expected =
            std::string("Vehicles\\Config\\150cc\\") + kNames[Context().playerEntry[slot]];
        EXPECT_EQ(RaceSetup_GetVehicleConfig(slot), expected) << slot;
    }
    EXPECT_EQ(characters.size(), 8u) << "the computer drivers share a character or take the player's";
    for (i32 slot = 0; slot < 8; ++slot) {
        EXPECT_FLOAT_EQ(RaceSetup_GetCatchUpSpeed(slot), 2.0f / 88.0f) << slot;
        EXPECT_FLOAT_EQ(RaceSetup_GetCatchUpTimeScale(slot), 48.0f) << slot;
        EXPECT_EQ(RaceSetup_GetRubberBandMode(slot), 2) << slot;
    }
    EXPECT_EQ(RaceSetup_GetEngineClass(), 2u) << "the class outlives the commit's reset";
    EXPECT_EQ(RaceSetup_GetGameType(), GAMETYPE_CUP);
    EXPECT_EQ(Game_GetViewCount(), 1u);
    EXPECT_EQ(Game_GetVehicleCount(), 8u);
    EXPECT_EQ(Game_GetLapCount(), 3u);
}

TEST_F(PlayerSelectCommitTest, TuningByDifficultyAndClass) {
    const struct {
        i32 engineClass;
        u32 difficulty;
        f32 slowSpeed, slowScale, catchSpeed, catchScale;
        i32 mode;
    } cases[] = {
        // Values a difficulty does not name keep their reset values (catch up
        // 0.2 over 10 s, slow down -0.2 over 3 s).
        {0, 1, -0.3f, 9.0f, 0.2f, 10.0f, 1},
        {1, 2, -0.2f, 12.0f, 1.0f / 94.0f, 22.0f, 3},
        {0, 3, -0.2f, 3.0f, 2.0f / 100.0f, 40.0f, 2},
    };
    const PlayerSelectState state = OnePlayer(0, 0);
    for (const auto& c : cases) {
        Choose(c.engineClass, 0, c.difficulty);
        PlayerSelect_Commit(&state, PLAYERSELECT_FIRST);
        const std::string name = std::to_string(c.engineClass) + "/" + std::to_string(c.difficulty);
        EXPECT_EQ(RaceSetup_GetRubberBandMode(5), c.mode) << name;
        EXPECT_FLOAT_EQ(RaceSetup_GetCatchUpSpeed(5), c.catchSpeed) << name;
        EXPECT_FLOAT_EQ(RaceSetup_GetCatchUpTimeScale(5), c.catchScale) << name;
        EXPECT_FLOAT_EQ(RaceSetup_GetSlowDownSpeed(5), c.slowSpeed) << name;
        EXPECT_FLOAT_EQ(RaceSetup_GetSlowDownTimeScale(5), c.slowScale) << name;
    }
}

// The field ends at the vehicle count; the PlayGame choice gives the game
// type; the second screen writes every slot and leaves the field and laps.
TEST_F(PlayerSelectCommitTest, FieldSizeAndGameTypeByScreenAndChoice) {
    Game_SetMaxVehicles(4);
    Choose(0, 2, 2);
    PlayerSelectState state = OnePlayer(1, 0);
    state.players[3] = {0, 5, 1, 3};
    state.joinedCount = 2;
    PlayerSelect_Commit(&state, PLAYERSELECT_FIRST);
    EXPECT_EQ(RaceSetup_GetGameType(), GAMETYPE_SINGLE_RACE);
    EXPECT_EQ(Game_GetViewCount(), 2u);
    EXPECT_EQ(Context().playerPad[0], 1);
    EXPECT_EQ(Context().playerPad[1], 3);
    EXPECT_EQ(Context().playerEntry[1], 5);
    EXPECT_EQ(Context().padLocks[0], 1);
    EXPECT_EQ(Context().padLocks[1], 0);
    EXPECT_STRNE(RaceSetup_GetVehicleConfig(3), "NONE");
    EXPECT_STREQ(RaceSetup_GetVehicleConfig(4), "NONE");

    Choose(1, 1, 2);
    Game_SetLapCount(7);
    PlayerSelect_Commit(&state, PLAYERSELECT_SECOND);
    EXPECT_EQ(RaceSetup_GetGameType(), GAMETYPE_FREE_DRIVE);
    EXPECT_STRNE(RaceSetup_GetVehicleConfig(7), "NONE");
    EXPECT_EQ(GameState().laps, 7u);
    EXPECT_FLOAT_EQ(RaceSetup_GetCatchUpSpeed(5), 0.2f) << "the second screen leaves the tuning";
}

// A computer driver takes the "AI_" variant of its kart when there is one;
// a person never does.
TEST_F(PlayerSelectCommitTest, ComputerDriversTakeTheirVariantWhenItExists) {
    for (u32 k = 0; k < SELECT_CHARACTERS; ++k) Fmt_Copy(Context().entries[k], GAME_ENTRY_CHARS, "Kart.cfg");
    Config("Vehicles/Config/100cc/AI_Kart.cfg", "VHRaycastVehicle\n    General\n        Name = Kart\n");
    Choose(1, 0, 2);
    const PlayerSelectState state = OnePlayer(0, 0);
    PlayerSelect_Commit(&state, PLAYERSELECT_FIRST);
    EXPECT_STREQ(RaceSetup_GetVehicleConfig(0), "Vehicles\\Config\\100cc\\Kart.cfg");
    EXPECT_STREQ(RaceSetup_GetVehicleConfig(1), "Vehicles\\Config\\100cc\\AI_Kart.cfg");
    Choose(0, 0, 2);
    PlayerSelect_Commit(&state, PLAYERSELECT_FIRST);
    EXPECT_STREQ(RaceSetup_GetVehicleConfig(1), "Vehicles\\Config\\50cc\\Kart.cfg");
}

// Whatever the seed and the people's characters, every slot ends with a
// character no other slot holds.
TEST(PlayerSelectCharacters, ComputerDriversTakeCharactersNobodyElseHolds) {
    for (u32 seed = 0; seed < 300; ++seed) {
        Crt_Srand(seed);
        u8 characters[SELECT_PLAYERS];
        for (u8& c : characters) c = SELECT_NONE;
        const u32 people = 1 + seed % 4;
        for (u32 p = 0; p < people; ++p) characters[p] = static_cast<u8>((seed / 4 + 3 * p) % 8);
        PlayerSelect_DrawComputerCharacters(characters);
        std::set<u8> distinct(characters, characters + SELECT_PLAYERS);
        EXPECT_EQ(distinct.size(), 8u) << "seed " << seed;
        EXPECT_LT(*distinct.rbegin(), 8) << "seed " << seed;
    }
}

// The screens driven by keys: pad 0 on the arrows and Return, pad 1 on
// W A S D and Space. What the players hold shows in the commit on leaving.
class PlayerSelectScreenTest : public FrontEndTest {
protected:
    void Open(i32 screen) {
        FillEntries(Context());
        Context().currentScreen = Context().nextScreen = screen;
        items_ = {Item(0, SCREEN_CUPSELECT), Item(0, SCREEN_LEVELSELECT), Item(0, SCREEN_CUPSELECT)};
        Items(screen, items_);
        Context().lastPad = 0;
        FrontEnd_GetCallbacks(screen).enter(nullptr);
    }
    void Run(int frames) {
        for (int f = 0; f < frames; ++f) Frame();
    }
    void Leave(i32 screen) { FrontEnd_GetCallbacks(screen).leave(nullptr); }
    std::vector<FrontEndItem> items_;
};

TEST_F(PlayerSelectScreenTest, ASecondPlayerJoinsOnTheLowestFreeCharacterAboveZero) {
    Keys(Presses({"RIGHT", "RIGHT", "RIGHT", "D"}));
    Open(SCREEN_PLAYERSELECT);
    Run(10);
    EXPECT_EQ(Screen(SCREEN_PLAYERSELECT).override, 1u) << "nobody confirmed yet";
    Leave(SCREEN_PLAYERSELECT);
    EXPECT_EQ(Context().playerEntry[0], 3);
    EXPECT_EQ(Context().playerPad[1], 1);
    EXPECT_EQ(Context().playerEntry[1], 1);
    EXPECT_EQ(Game_GetViewCount(), 2u);
}

// Player 1 (entered on character 0) and player 2 (joined on pad 1, on
// character 1) step directly: a step passes over the other's character and
// lands on locked ones (only confirming them is refused); the first screen
// stops at the ends of the row, the second goes round. A player who has not
// joined, or no player, does not step.
TEST_F(PlayerSelectScreenTest, StepsPassOverHeldCharactersStopOrWrapAtTheEnds) {
    struct Step {
        i8 player, dir;
        u32 changed;
    };
    const struct {
        i32 screen;
        std::vector<Step> steps;
        i32 first, second;  // the characters they end on
    } cases[] = {
        {SCREEN_PLAYERSELECT,
         {{0, 1, 1}, {0, -1, 1}, {0, -1, 0}, {1, 1, 1}, {1, 1, 1}, {1, 1, 1}, {1, 1, 1}, {1, 1, 1}, {1, 1, 1},
          {1, 1, 0}, {2, 1, 0}, {8, 1, 0}, {-1, 1, 0}},
         0, 7},
        {SCREEN_PLAYERSELECT2, {{0, -1, 1}, {0, 1, 1}, {1, -1, 1}, {1, 1, 1}, {2, -1, 0}}, 0, 1},
    };
    const i32 thresholds[SELECT_CHARACTERS] = {0, 0, 0, 0, 0, 20, 40, 60};
    for (u32 k = 0; k < SELECT_CHARACTERS; ++k) GameState().data.starThreshold[k] = thresholds[k];
    for (const auto& c : cases) {
        Keys(Presses({"D"}));
        Open(c.screen);
        Run(1);
        const auto step = c.screen == SCREEN_PLAYERSELECT ? PlayerSelect_StepCharacter : PlayerSelect2_StepCharacter;
        for (size_t i = 0; i < c.steps.size(); ++i) {
            const Step& s = c.steps[i];
            EXPECT_EQ(step(s.player, s.dir), s.changed) << "screen " << c.screen << " step " << i;
        }
        Leave(c.screen);
        EXPECT_EQ(Context().playerEntry[0], c.first) << c.screen;
        EXPECT_EQ(Context().playerEntry[1], c.second) << c.screen;
        Input_Shutdown();
        script_.reset();
    }
}

// Each pad's portrait in the panels shows its own player's kart, on the
// first page and on the party's page alike: player 1 (pad 0) steps right,
// player 2 joins with D (pad 1) on the next kart free; the pads nobody
// holds show the join frame. The portraits start each page on Sunny's
// frame, as the first page leaves them when both stand there.
TEST_F(PlayerSelectScreenTest, EachPadsPortraitShowsItsOwnPlayersKart) {
    constexpr u32 kJoinFrame = 8, kBase = 100;
    MatAnim_Init();
    MatAnim* portraits[4] = {};
    for (u32 pad = 0; pad < 4; ++pad) {
        portraits[pad] = static_cast<MatAnim*>(BlockPool_Alloc(MatAnim_GetPool()));
        ASSERT_NE(portraits[pad], nullptr);
        *portraits[pad] = MatAnim{};
        Fmt_Print(portraits[pad]->name, MATANIM_NAME_CAPACITY, "FrontEnd\\%s\\Scenes\\Char01.png_%.2u",
                  Context().frontEndDir, pad);
        portraits[pad]->baseKey = kBase;
    }
    const struct {
        i32 screen;
        std::vector<std::string> keys;
        u32 first, second;  // the karts the two players end on
    } cases[] = {{SCREEN_PLAYERSELECT, {"RIGHT", "RIGHT", "D"}, 2, 1}, {SCREEN_PLAYERSELECT2, {"RIGHT", "D"}, 1, 2}};
    for (const auto& c : cases) {
        for (MatAnim* portrait : portraits) portrait->currentKey = kBase;
        Keys(Presses(c.keys));
        Open(c.screen);
        Run(8);
        const u32 shown[4] = {portraits[0]->currentKey - kBase, portraits[1]->currentKey - kBase,
                              portraits[2]->currentKey - kBase, portraits[3]->currentKey - kBase};
        EXPECT_EQ(shown[0], c.first) << "screen " << c.screen << ", player 1's pad";
        EXPECT_EQ(shown[1], c.second) << "screen " << c.screen << ", player 2's pad";
        EXPECT_EQ(shown[2], kJoinFrame) << "screen " << c.screen;
        EXPECT_EQ(shown[3], kJoinFrame) << "screen " << c.screen;
        Leave(c.screen);
        EXPECT_EQ(Context().playerEntry[0], c.first) << "screen " << c.screen;
        EXPECT_EQ(Context().playerEntry[1], c.second) << "screen " << c.screen;
        Input_Shutdown();
        script_.reset();
    }
    MatAnim_Shutdown();
}

// Escape goes back and joins nobody, though it is Start of every pad that
// shares the keyboard.
TEST_F(PlayerSelectScreenTest, EscapeJoinsNobody) {
    Keys(Presses({"ESCAPE"}));
    Open(SCREEN_PLAYERSELECT);
    Run(4);
    Leave(SCREEN_PLAYERSELECT);
    EXPECT_EQ(Game_GetViewCount(), 1u);
    EXPECT_EQ(Context().playerPad[1], SELECT_NONE);
}

TEST_F(PlayerSelectScreenTest, TheLastCharacterStopsTheFirstScreenAndWrapsOnTheSecond) {
    const struct {
        i32 screen;
        u8 character;
    } cases[] = {{SCREEN_PLAYERSELECT, 7}, {SCREEN_PLAYERSELECT2, 0}};
    for (const auto& c : cases) {
        Keys(Presses(std::vector<std::string>(8, "RIGHT")));
        Open(c.screen);
        Run(18);
        Leave(c.screen);
        EXPECT_EQ(Context().playerEntry[0], c.character) << c.screen;
        Input_Shutdown();
        script_.reset();
    }
}

// A locked character cannot be confirmed: the invalid sound, the screen
// stays blocked; once a free one is confirmed the same Accept goes on.
TEST_F(PlayerSelectScreenTest, ALockedCharacterBlocksTheScreen) {
    const i32 thresholds[SELECT_CHARACTERS] = {0, 0, 0, 0, 0, 20, 40, 60};
    for (u32 k = 0; k < SELECT_CHARACTERS; ++k) GameState().data.starThreshold[k] = thresholds[k];
    Keys(Presses({"RIGHT", "RIGHT", "RIGHT", "RIGHT", "RIGHT", "RETURN"}) + Presses({"LEFT", "RETURN"}, 15));
    Open(SCREEN_PLAYERSELECT);
    Context().screens[SCREEN_PLAYGAME].result = 0;
    Run(14);
    EXPECT_EQ(Screen(SCREEN_PLAYERSELECT).override, 1u);
    EXPECT_EQ(Context().nextScreen, SCREEN_PLAYERSELECT);
    Run(6);
    EXPECT_EQ(Screen(SCREEN_PLAYERSELECT).override, 0u);
    EXPECT_EQ(Context().nextScreen, SCREEN_CUPSELECT);
    Leave(SCREEN_PLAYERSELECT);
    EXPECT_EQ(Context().playerEntry[0], 4);
}

// The confirmed player goes on by the item of the PlayGame choice; a choice
// that names no item of the screen follows no link.
TEST_F(PlayerSelectScreenTest, TheGameTypeChoicePicksTheLinkAndOneOutOfRangeStays) {
    const struct {
        i32 choice;
        i32 next;
    } cases[] = {{0, SCREEN_CUPSELECT}, {1, SCREEN_LEVELSELECT}, {-1, SCREEN_PLAYERSELECT}, {3, SCREEN_PLAYERSELECT}};
    for (const auto& c : cases) {
        Keys(Presses({"RETURN"}));
        Context().screens[SCREEN_PLAYGAME].result = c.choice;
        Open(SCREEN_PLAYERSELECT);
        Run(4);
        EXPECT_EQ(Context().nextScreen, c.next) << "choice " << c.choice;
        Leave(SCREEN_PLAYERSELECT);
        Input_Shutdown();
        script_.reset();
    }
}

}  // namespace
