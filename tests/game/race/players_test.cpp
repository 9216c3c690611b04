/*
 * Checks the records kept for the racers: how they are created and changed, how they are ranked,
 * how hits and clocks run over time, and how the screen and the view distance are shared out. Most
 * tests add records to an empty table, change them through the setters or a hit, advance them with
 * Players_Update and read them back. The game type, time limit and frame time are set outside the
 * records, so a test that depends on them sets them before the updates that use them. Ranking,
 * viewport, far clip and visibility rules are also called directly with plain numbers.
 */
#include "game/race/players.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/core/blockpool.h"
#include "engine/objects/framenode.h"
#include "engine/objects/gameobject.h"
#include "game/frontend/gamestate.h"
#include "game/frontend/racesetup.h"
#include "game/race/missions.h"
#include "game/race/racingline.h"

namespace {

class PlayersTest : public testing::Test {
protected:
    // Frame nodes come up first and the player table last, after the game state and race setup
    // have been cleared, so settings made by one test do not carry into the next.
    void SetUp() override {
        ASSERT_NE(FrameNode_Init(), nullptr);
        GameState_Clear();
        RaceSetup_Reset();
        Players_Create();
    }
    // The node count is taken after the players, the racing line and the object pools have gone,
    // but before the node pool itself is shut down. A frame node left behind by a test therefore
    // fails here.
    void TearDown() override {
        Players_Destroy();
        RacingLine_Free();
        Object_ShutdownPools();
        EXPECT_EQ(BlockPool_Count(FrameNode_GetPool()), 0u);
        FrameNode_Shutdown();
    }
    // The current count is passed along, so successive calls hand over 0, 1, 2 and so on. The
    // result is null once the table is full.
    static PlayerRecord* Add(u32 flags = PLAYER_COMPUTER) {
        return Players_AddPlayer("Vehicles\\Config\\50cc\\Fern.cfg", nullptr, Players_GetCount(), flags);
    }
};

TEST_F(PlayersTest, SetterClampsAsTheFieldsAsk) {
    PlayerRecord* r = Add();
    ASSERT_NE(r, nullptr);
    struct Case {
        void (*set)(PlayerRecord*, f32);
        f32 (*get)(const PlayerRecord*);
        f32 in, out;
    };
    // The rows show three kinds of field: money and the times stop at 0 from below, values B and E
    // and the anger are capped at 1, and the rest keep what they are given, negatives included.
    const Case cases[] = {
        {Player_SetMoney, Player_GetMoney, -5.0f, 0.0f},        {Player_SetMoney, Player_GetMoney, 12.5f, 12.5f},
        {Player_SetTimerA, Player_GetTimerA, -1.0f, 0.0f},      {Player_SetTimeRemaining, Player_GetTimeRemaining, -3, 0},
        {Player_SetRaceTime, Player_GetRaceTime, -0.1f, 0.0f},  {Player_SetValueB, Player_GetValueB, 1.5f, 1.0f},
        {Player_SetValueB, Player_GetValueB, -0.5f, 0.0f},      {Player_SetValueE, Player_GetValueE, 2.0f, 1.0f},
        {Player_SetAnger, Player_GetAnger, 0.25f, 0.25f},       {Player_SetAnger, Player_GetAnger, 7.0f, 1.0f},
        {Player_SetValueC, Player_GetValueC, -7.0f, -7.0f},     {Player_SetHitScore, Player_GetHitScore, -1, -1},
        {Player_SetStateTimer, Player_GetStateTimer, -2.5f, -2.5f}, {Player_SetFare, Player_GetFare, -4.5f, -4.5f},
        {Player_SetTip, Player_GetTip, 3.25f, 3.25f},               {Player_SetTotal, Player_GetTotal, -1.75f, -1.75f},
        {Player_SetAngerPenalty, Player_GetAngerPenalty, -8, -8},
    };
    for (const Case& c : cases) {
        c.set(r, c.in);
        EXPECT_FLOAT_EQ(c.get(r), c.out) << c.in;
    }
    Player_SetDeliveries(r, 7);
    EXPECT_EQ(Player_GetDeliveries(r), 7u);
    // The getter must return this same address, so the record refers to the settings and does not
    // copy them.
    const MissionSettings settings{};
    Player_SetMissionSettings(r, &settings);
    EXPECT_EQ(Player_GetMissionSettings(r), &settings);
}

// If the repeated 3 were recorded as a change, the previous state would become 3 and the 1 would
// be lost.
TEST_F(PlayersTest, ANewStateKeepsThePreviousOne) {
    PlayerRecord* r = Add();
    Player_SetState(r, 1);
    Player_SetState(r, 3);
    EXPECT_EQ(Player_GetState(r), 3u);
    EXPECT_EQ(Player_GetPreviousState(r), 1u);
    Player_SetState(r, 3);  // the same state again changes nothing
    EXPECT_EQ(Player_GetPreviousState(r), 1u);
}

TEST_F(PlayersTest, RecordsFromTheControlFlags) {
    // The pad number sits above the two lowest flag bits: 2 << 2 adds 8, and the record reads back
    // pad 2.
    PlayerRecord* human = Add(PLAYER_HUMAN_VIEW | (2 << 2));
    PlayerRecord* computer = Add(PLAYER_COMPUTER);
    EXPECT_EQ(human->pad, 2u);
    EXPECT_EQ(human->computerDriven, 0u);
    EXPECT_EQ(computer->computerDriven, 1u);
    EXPECT_FLOAT_EQ(human->fieldOfView, 0.9f);
    EXPECT_EQ(Players_GetViewCount(), 1u);
    EXPECT_EQ(Players_GetRecord(1), computer);
    EXPECT_EQ(Players_GetRecord(16), nullptr);
}

TEST_F(PlayersTest, TheSeventeenthPlayerIsRefused) {
    // A refusal must return null and also leave the count at the maximum.
    for (u32 i = 0; i < PLAYERS_MAX; ++i) ASSERT_NE(Add(), nullptr);
    EXPECT_EQ(Add(), nullptr);
    EXPECT_EQ(Players_GetCount(), PLAYERS_MAX);
}

TEST_F(PlayersTest, RankingByProgressThenTheWayLeftToTheNextWaypoint) {
    PlayerRecord records[5] = {};
    struct Case {
        std::vector<std::pair<i32, f32>> racers;  // progress, distance along the road to the next waypoint
        std::vector<u32> positions;
    };
    // More progress wins whatever the distance: in the first row progress 5 leads with 900 still
    // to go. Equal progress is settled by the shorter way left, fractions included: 20.9 and 20.1
    // would tie as whole numbers, and slot order would then put the wrong one ahead.
    const Case cases[] = {
        {{{3, 50}, {5, 900}, {4, 10}}, {2, 0, 1}},
        {{{4, 30.5f}, {4, 20.9f}, {4, 20.1f}}, {2, 1, 0}},
        {{{2, 0.3f}, {2, -0.2f}}, {1, 0}},  // the second is past its waypoint, not yet counted
        {{{6, 12}, {6, 12}}, {0, 1}},       // level: slot order
        {{{0, 0}, {0, 0}, {1, 500}, {0, 0}, {7, 3}}, {2, 3, 1, 4, 0}},
    };
    for (const Case& c : cases) {
        // Positions are read from the records the entries point to, so the order in which ranking
        // leaves the entries does not matter.
        std::vector<PlayerRankEntry> entries;
        for (u32 i = 0; i < c.racers.size(); ++i) entries.push_back({&records[i], c.racers[i].first, c.racers[i].second});
        Players_RankEntries(entries.data(), static_cast<u32>(entries.size()));
        for (u32 i = 0; i < c.positions.size(); ++i)
            EXPECT_EQ(Player_GetRacePosition(&records[i]), c.positions[i]) << i;
    }
}

// A track without a racing line cannot rank: the racers keep their slots.
TEST_F(PlayersTest, WithoutARacingLineRacersKeepTheirSlots) {
    // The 9 matches none of the expected slots, so the check passes only if ranking really writes
    // 0, 1 and 2.
    for (u32 i = 0; i < 3; ++i) Add()->racePosition = 9;
    Players_Rank();
    for (u32 i = 0; i < 3; ++i) EXPECT_EQ(Player_GetRacePosition(Players_GetRecord(i)), i);
}

// Each view's record keeps the rectangle it was given; a computer racer
// keeps none.
TEST_F(PlayersTest, TheResetGivesEachViewItsViewport) {
    PlayerRecord* top = Add(PLAYER_HUMAN_VIEW);
    // The computer racer sits between the two views on purpose: the bottom player is record 2 but
    // view 1, so rectangles must be dealt out by counting views, not records.
    PlayerRecord* computer = Add(PLAYER_COMPUTER);
    PlayerRecord* bottom = Add(PLAYER_HUMAN_VIEW | (1 << 2));
    Players_Reset(nullptr, nullptr);
    const f32 topRect[4] = {0, 0, 1, 0.5f}, bottomRect[4] = {0, 0.5f, 1, 0.5f}, none[4] = {0, 0, 0, 0};
    for (u32 k = 0; k < 4; ++k) {
        EXPECT_FLOAT_EQ(Player_GetViewport(top)[k], topRect[k]) << k;
        EXPECT_FLOAT_EQ(Player_GetViewport(bottom)[k], bottomRect[k]) << k;
        EXPECT_FLOAT_EQ(Player_GetViewport(computer)[k], none[k]) << k;
    }
}

// Flag bits are set and cleared one at a time; a bit past 31 is refused.
TEST_F(PlayersTest, FlagBitsSetAndClearOneAtATime) {
    PlayerRecord* r = Add();
    // Each row's flags are the whole expected word after that step, building on the rows before: 3
    // with bit 0 cleared leaves 2. Bit 40 must leave the 4 as it was.
    const struct {
        u32 bit, on;
        u32 flags;
    } steps[] = {{0, 1, 1}, {1, 1, 3}, {0, 0, 2}, {2, 1, 6}, {1, 0, 4}, {40, 1, 4}, {2, 0, 0}};
    for (const auto& step : steps) {
        Player_SetFlag(r, step.bit, step.on);
        for (u32 bit = 0; bit < 3; ++bit)
            EXPECT_EQ(Player_GetFlag(r, bit), (step.flags >> bit) & 1) << "bit " << step.bit << " to " << step.on;
    }
    EXPECT_EQ(Player_GetFlag(r, 40), 0u);
}

TEST_F(PlayersTest, ViewportsOfTheSplitScreen) {
    struct Case {
        u32 v, views;
        f32 rect[4];
    };
    // A rectangle is left, top, width and height as fractions of the screen. Two views are stacked
    // at full width; three already use quarters, filled row by row, so view 2 starts at the lower
    // left.
    const Case cases[] = {
        {0, 1, {0, 0, 1, 1}},         {0, 2, {0, 0, 1, 0.5f}},        {1, 2, {0, 0.5f, 1, 0.5f}},
        {0, 3, {0, 0, 0.5f, 0.5f}},   {2, 3, {0, 0.5f, 0.5f, 0.5f}},  {1, 4, {0.5f, 0, 0.5f, 0.5f}},
        {3, 4, {0.5f, 0.5f, 0.5f, 0.5f}},
    };
    for (const Case& c : cases) {
        f32 rect[4];
        Players_ViewportRect(c.v, c.views, rect);
        for (u32 k = 0; k < 4; ++k) EXPECT_FLOAT_EQ(rect[k], c.rect[k]) << c.v << " of " << c.views << " [" << k << "]";
    }
}

TEST_F(PlayersTest, FarClipShortensWithTheViews) {
    // Each view beyond the first takes a quarter off the distance: three views give 800 - 2 * 200
    // = 400. With perView set, four views still get the full 800.
    const struct {
        u32 views, perView;
        f32 far;
    } cases[] = {{1, 0, 800}, {2, 0, 600}, {3, 0, 400}, {4, 0, 200}, {4, 1, 800}};
    for (const auto& c : cases) EXPECT_FLOAT_EQ(Players_ViewFarClip(800.0f, c.views, c.perView), c.far) << c.views;
}

// Flag 2 marks the cooldown: while it is set, even a much harder hit adds nothing to the score.
TEST_F(PlayersTest, AHitAngersAPassengerOnceInTheCooldown) {
    PlayerRecord* r = Add();
    Player_SetState(r, 1);
    Players_OnHit(r, 2.0f);  // not above 2
    EXPECT_EQ(Player_GetFlag(r, 2), 0u);
    Players_OnHit(r, 2.5f);
    EXPECT_EQ(Player_GetFlag(r, 2), 1u);
    EXPECT_FLOAT_EQ(Player_GetStateTimer(r), 3.0f);
    EXPECT_FLOAT_EQ(Player_GetHitScore(r), 0.1f);
    EXPECT_FLOAT_EQ(Player_GetAnger(r), 0.0f);  // no mission settings: no anger
    Players_OnHit(r, 9.0f);                     // within the cooldown
    EXPECT_FLOAT_EQ(Player_GetHitScore(r), 0.1f);

    // The cooldown runs out with the state timer.
    Game_SetFrameTime(1.0f);
    // Three frames of 1 s use up exactly the 3.0 on the state timer, which also clears the flag.
    for (int i = 0; i < 3; ++i) Players_Update();
    EXPECT_EQ(Player_GetFlag(r, 2), 0u);
    EXPECT_FLOAT_EQ(Player_GetStateTimer(r), 0.0f);
}

TEST_F(PlayersTest, TheTimeGameRunsDownToZero) {
    RaceSetup_SetGameType(GAMETYPE_TIME_CHALLENGE);
    RaceSetup_SetTimeLimit(1.0f);
    PlayerRecord* r = Add();
    PlayerRecord* delivering = Add();
    Players_Reset(nullptr, nullptr);
    Player_SetState(delivering, 3);  // the clock stops in states 3 and 5
    Game_SetFrameTime(0.4f);
    // Three frames of 0.4 s make 1.2 s against a limit of 1.0, so the remaining time must stop at
    // 0 and not reach -0.2, while the race time keeps the full 1.2.
    for (int i = 0; i < 3; ++i) Players_Update();
    EXPECT_FLOAT_EQ(Player_GetTimeRemaining(r), 0.0f);
    EXPECT_FLOAT_EQ(Player_GetTimeRemaining(delivering), 1.0f);
    EXPECT_FLOAT_EQ(Player_GetRaceTime(r), 1.2f);
}

}  // namespace

namespace {

TEST(PlayersViewTest, KartsBeyondTheFarClipOrBehindTheCameraAreHidden) {
    const Vector3d camera = {0, 0, 0}, forward = {0, 0, 1};
    // The limit is straight-line distance, inclusive at 100: (60, 60) is about 84.9 away and
    // shown, (80, 80) about 113.1 and hidden although it is only 80 ahead.
    const struct {
        Vector3d kart;
        u32 shown;
    } cases[] = {
        {{0, 0, 50}, 1}, {{0, 0, 100}, 1}, {{0, 0, 100.5f}, 0}, {{30, 0, 0}, 1},  // beside: not behind
        {{0, 0, -1}, 0}, {{60, 0, 60}, 1}, {{80, 0, 80}, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Players_IsKartInView(&camera, &forward, &c.kart, 100.0f), c.shown) << c.kart.x << "," << c.kart.z;
}

}  // namespace
