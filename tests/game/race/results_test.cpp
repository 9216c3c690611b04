#include "game/race/results.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "game/frontend/racesetup.h"
#include "game/race/resultscreens.h"

namespace {

class ResultsTest : public testing::Test {
protected:
    void SetUp() override { Reset(); }
    void Reset() {
        rules = {};
        rules.gameType = GAMETYPE_SINGLE_RACE;
        table = {};
    }

    // Four racers who finished in slot order 2, 0, 3, 1 with these times.
    void FourFinished() {
        racers.assign(4, ResultRacer{});
        const f32 times[] = {62.0f, 70.0f, 60.0f, 65.0f};
        const u32 positions[] = {1, 3, 0, 2};
        for (u32 i = 0; i < 4; ++i) racers[i] = {1, 0, positions[i], 0, times[i], 0.0f};
        order = {2, 0, 3, 1};
    }
    void Compute(u32 lastRace = 0) {
        order.resize(RESULTS_MAX_RACERS, -1);
        rules.lastRace = lastRace;
        Results_Compute(racers.data(), static_cast<u32>(racers.size()), order.data(), &rules, &table, &results);
    }

    ResultRules rules;
    CupTable table;
    RaceResults results = {};
    std::vector<ResultRacer> racers;
    std::vector<i32> order;
};

TEST_F(ResultsTest, TheRaceIsOverWhenEveryKartFinishedOrIsOut) {
    struct Case {
        std::vector<std::pair<u32, u32>> finishedOut;
        u32 over;
    };
    const Case cases[] = {
        {{{1, 0}, {1, 0}}, 1}, {{{1, 0}, {0, 1}}, 1}, {{{1, 0}, {0, 0}}, 0}, {{}, 1}};
    for (const Case& c : cases) {
        std::vector<ResultRacer> list;
        for (auto [finished, out] : c.finishedOut) list.push_back({finished, out, 0, 0, 0.0f, 0.0f});
        EXPECT_EQ(Results_IsRaceOver(list.data(), static_cast<u32>(list.size())), c.over);
    }
}

// Points 10, 8, 6, 5 by place, two more for the best time; standings by points.
TEST_F(ResultsTest, CupPointsAndStandings) {
    FourFinished();
    Compute();
    const u32 points[] = {8, 5, 10 + 2, 6};
    for (u32 i = 0; i < 4; ++i) EXPECT_EQ(table.cupPoints[i], points[i]) << i;
    const u32 standing[] = {2, 0, 3, 1};
    for (u32 i = 0; i < 4; ++i) EXPECT_EQ(table.standing[i], standing[i]) << i;
    EXPECT_EQ(results.bestTimeRacer, 2u);
    EXPECT_FLOAT_EQ(results.bestTime, 60.0f);
    EXPECT_FLOAT_EQ(table.resultTime[2], 60.0f);
}

TEST_F(ResultsTest, EqualPointsKeepTheSlotOrder) {
    racers = {{1, 0, 0, 0, 50.0f, 0}, {1, 0, 1, 0, 60.0f, 0}, {1, 0, 2, 0, 70.0f, 0}};
    order = {0, 1, 2};
    table.cupPoints[1] = 4;  // 4 + 8 = 12 = 10 + 2
    Compute();
    EXPECT_EQ(table.cupPoints[0], 12u);
    EXPECT_EQ(table.cupPoints[1], 12u);
    EXPECT_EQ(table.standing[0], 0u);
    EXPECT_EQ(table.standing[1], 1u);
    EXPECT_EQ(table.standing[2], 2u);
}

TEST_F(ResultsTest, ExplosionsCostPointsDownToZero) {
    struct Case {
        u32 explosions, penalty, before, after;
    };
    const Case cases[] = {{3, 2, 4, 0}, {1, 2, 4, 2}, {0, 5, 4, 4}, {2, 1, 10, 8}};
    for (const Case& c : cases) {
        Reset();
        rules.explosionPenalty = c.penalty;
        // The second racer is out, unplaced: it keeps its points less the penalty.
        racers = {{1, 0, 0, 0, 50.0f, 0}, {0, 1, 12, c.explosions, 60.0f, 0}};
        order = {0};
        table.cupPoints[1] = c.before;
        Compute();
        EXPECT_EQ(table.cupPoints[1], c.after) << c.explosions << " x " << c.penalty;
    }
}

// Racers still on the track take the empty places by their race position.
TEST_F(ResultsTest, EmptyPlacesAreFilledByRacePosition) {
    racers = {{0, 0, 2, 0, 0, 0}, {1, 0, 0, 0, 0, 0}, {0, 0, 1, 0, 0, 0}, {0, 1, 12, 0, 0, 0}};
    order = {1};
    Compute();
    EXPECT_EQ(order[0], 1);
    EXPECT_EQ(order[1], 2);
    EXPECT_EQ(order[2], 0);
    EXPECT_EQ(order[3], -1);  // ranked past 10: never placed
    EXPECT_EQ(racers[0].finished, 1u);
    EXPECT_EQ(racers[2].finished, 1u);
}

// Money by game type: single-race awards by finishing place, cup awards after
// the last race only; stars gained are the mean over the racers still in.
TEST_F(ResultsTest, MoneyAndStarsByGameType) {
    struct Case {
        const char* what;
        u32 gameType, lastRace, useCurrentStars;
        std::vector<f32> starsAfter;
        i32 gained;
    };
    const Case cases[] = {
        {"single race", GAMETYPE_SINGLE_RACE, 0, 0, {15 + 20.9f - 0.9f, 5 + 5, 0 + 30, 10 + 10}, 23},
        {"cup, not the last race", GAMETYPE_CUP, 0, 0, {15, 5, 0, 10}, 7},
        {"cup, last race", GAMETYPE_CUP, 1, 0, {15 + 100, 5 + 25, 0 + 200, 10 + 50}, 101},
        {"cup, last race, current stars", GAMETYPE_CUP, 1, 1, {115, 30, 200, 60}, 101 - 40},
        {"time trial", GAMETYPE_FREE_DRIVE, 1, 0, {15, 5, 0, 10}, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Reset();
        rules.gameType = c.gameType;
        rules.useCurrentStars = c.useCurrentStars;
        rules.progressStars = 40;
        rules.hasSingleRaceAwards = 1;
        const f32 single[] = {30.0f, 20.9f, 10.0f, 5.0f};  // truncated: 20
        std::memcpy(rules.singleRaceAwards, single, sizeof(single));
        rules.hasCupAwards = 1;
        const f32 cup[] = {200.0f, 100.0f, 50.0f, 25.0f};
        std::memcpy(rules.cupAwards, cup, sizeof(cup));
        FourFinished();
        const f32 stars[] = {15, 5, 0, 10};
        for (u32 i = 0; i < 4; ++i) racers[i].stars = stars[i];
        Compute(c.lastRace);
        for (u32 i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(racers[i].stars, c.starsAfter[i]) << i;
        EXPECT_EQ(results.starsGained, c.gained);
        EXPECT_EQ(table.raceStars, c.gained);
        EXPECT_EQ(table.cupStars, c.gained);
    }
}

// Karts over the line drive on and overtake one another: the ranking when
// the results are made no longer follows the finishing order. Each kart is
// paid the award of the place it crossed the line in; the last kart, still
// driving, takes the empty place its ranking gives it and that place's
// award; a kart out of the race and ranked past the tenth has no place and
// no award.
TEST_F(ResultsTest, AwardsGoByTheFinishingPlaceNotTheRankingAfterTheLine) {
    const f32 single[] = {48.0f, 32.0f, 24.0f, 16.0f, 8.0f};
    const struct {
        u32 gameType, lastRace;
    } games[] = {{GAMETYPE_SINGLE_RACE, 0}, {GAMETYPE_CUP, 1}};
    for (const auto& g : games) {
        SCOPED_TRACE(g.gameType);
        Reset();
        rules.gameType = g.gameType;
        rules.hasSingleRaceAwards = rules.hasCupAwards = 1;
        std::memcpy(rules.singleRaceAwards, single, sizeof(single));
        std::memcpy(rules.cupAwards, single, sizeof(single));
        // Crossed the line: slot 1 first, then 3, then 0. After the line
        // slot 0 drove past both and slot 3 fell behind slot 2, which is
        // still racing; slot 4 is out, ranked twelfth.
        racers = {{1, 0, 0, 0, 64, 0}, {1, 0, 2, 0, 60, 0}, {0, 0, 3, 0, 0, 0}, {1, 0, 4, 0, 62, 0},
                  {0, 1, 12, 0, 0, 0}};
        order = {1, 3, 0};
        Compute(g.lastRace);
        EXPECT_EQ(order[3], 2);
        const f32 stars[] = {24, 48, 16, 32, 0};
        for (u32 i = 0; i < 5; ++i) EXPECT_FLOAT_EQ(racers[i].stars, stars[i]) << "slot " << i;
    }
}

TEST_F(ResultsTest, KartsOutOfTheRaceDoNotShareTheStars) {
    racers = {{1, 0, 0, 0, 50, 30}, {0, 1, 1, 0, 60, 1000}, {1, 0, 2, 0, 70, 11}};
    order = {0, 2};
    Compute();
    EXPECT_EQ(results.starsGained, 20);  // (30 + 11) / 2
    EXPECT_EQ(results.mostStarsRacer, 1u);
}

// A four-race cup: points add up race after race.
TEST_F(ResultsTest, StandingsOverAFourRaceCup) {
    rules.gameType = GAMETYPE_CUP;
    const std::vector<std::vector<i32>> orders = {{0, 1, 2, 3}, {1, 0, 2, 3}, {1, 2, 0, 3}, {3, 1, 2, 0}};
    for (const auto& raceOrder : orders) {
        racers.assign(4, ResultRacer{});
        for (u32 place = 0; place < 4; ++place) {
            const u32 slot = static_cast<u32>(raceOrder[place]);
            racers[slot] = {1, 0, place, 0, 60.0f + static_cast<f32>(place), 0};
        }
        order = raceOrder;
        Compute();
    }
    // Places per slot: 0: 1st 2nd 3rd 4th; 1: 2nd 1st 1st 2nd; 2: 3rd 3rd 2nd 3rd; 3: 4th 4th 4th 1st.
    const u32 points[] = {10 + 2 + 8 + 6 + 5, 8 + 10 + 2 + 10 + 2 + 8, 6 + 6 + 8 + 6, 5 + 5 + 5 + 10 + 2};
    for (u32 i = 0; i < 4; ++i) EXPECT_EQ(table.cupPoints[i], points[i]) << i;
    const u32 standing[] = {1, 0, 3, 2};
    for (u32 i = 0; i < 4; ++i) EXPECT_EQ(table.standing[i], standing[i]) << i;
}

TEST_F(ResultsTest, QualifyingPassesAtTheTrackTime) {
    const struct {
        f32 trackTime, runTime;
        u32 passed;
    } cases[] = {{90.0f, 90.0f, 1}, {90.0f, 89.5f, 1}, {90.0f, 90.5f, 0}};
    for (const auto& c : cases) EXPECT_EQ(Results_QualifyPassed(c.trackTime, c.runTime), c.passed) << c.runTime;
}

TEST_F(ResultsTest, PlacesPastTheEighthScoreNothing) {
    const u32 points[] = {10, 8, 6, 5, 4, 3, 2, 1, 0, 0};
    for (u32 place = 0; place < 10; ++place) EXPECT_EQ(Results_PlacePoints(place), points[place]) << place;
}

}  // namespace

namespace {

// Eight places have names; a ninth racer has none instead of a name read
// past the table.
TEST(ResultScreensTest, PlaceNamesForEightPlaces) {
    EXPECT_STREQ(Results_PlaceKey(0), "LS_KART_INGAME_1ST");
    EXPECT_STREQ(Results_PlaceKey(7), "LS_KART_INGAME_8TH");
    for (u32 place : {8u, 15u, 1000u}) EXPECT_EQ(Results_PlaceKey(place), nullptr) << place;
}

}  // namespace
