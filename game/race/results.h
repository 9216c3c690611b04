#pragma once
// Game modes, results and cup standings: computed once when every kart has
// finished or is out, then handed to the race set-up.
#include "base/types.h"

constexpr u32 RESULTS_MAX_RACERS = 16;
constexpr u32 RESULTS_PLACES = 8;

// One racer as the results see it (vehicle slot i is entry i).
struct ResultRacer {
    u32 finished;
    u32 out;
    u32 racePosition;
    u32 explosions;
    f32 raceTime;
    f32 stars;
};

// The rules of this race: game type and the game data's awards.
struct ResultRules {
    u32 gameType;
    u32 lastRace;  // the last race of the cup
    u32 explosionPenalty;
    u32 useCurrentStars;
    u32 progressStars;
    u32 hasSingleRaceAwards;
    f32 singleRaceAwards[RESULTS_PLACES];
    u32 hasCupAwards;
    f32 cupAwards[RESULTS_PLACES];
};

// What the results change in the race set-up: cup points and standings
// carried from race to race, the result times and the stars.
struct CupTable {
    u32 cupPoints[RESULTS_MAX_RACERS];
    u32 standing[RESULTS_MAX_RACERS];
    f32 resultTime[RESULTS_MAX_RACERS];
    i32 raceStars;
    i32 cupStars;
};

struct RaceResults {
    u32 bestTimeRacer;
    f32 bestTime;
    u32 mostStarsRacer;
    u32 mostStars;
    i32 starsGained;
};

// Cup points of a finishing place (0-based); 0 past the eighth.
u32 Results_PlacePoints(u32 place);
// 1 when every racer has finished or is out.
u32 Results_IsRaceOver(const ResultRacer* racers, u32 count);
// Fills the empty places of finishOrder (slots, -1 when empty) with the
// unfinished racers by race position, marking them finished; then cup
// points and money by finishing place, best time, stars and the standings.
void Results_Compute(ResultRacer* racers, u32 count, i32* finishOrder, const ResultRules* rules, CupTable* table,
                     RaceResults* out);
// A qualifying run passes when the track time is at or above the run's time.
u32 Results_QualifyPassed(f32 trackTime, f32 runTime);
