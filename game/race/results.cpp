#include "game/race/results.h"

#include "game/frontend/racesetup.h"

namespace {

constexpr u32 kPlacePoints[RESULTS_PLACES] = {10, 8, 6, 5, 4, 3, 2, 1};
// Only racers ranked this well may be finished in place of an empty place.
constexpr u32 RANKED_POSITIONS = 10;

i32 PlaceOf(const i32* finishOrder, u32 count, u32 slot) {
    for (u32 place = 0; place < count; ++place) {
        if (finishOrder[place] == static_cast<i32>(slot)) return static_cast<i32>(place);
    }
    return -1;
}

f32 Award(const f32* awards, u32 place) { return place < RESULTS_PLACES ? awards[place] : 0.0f; }

}  // namespace

u32 Results_PlacePoints(u32 place) { return place < RESULTS_PLACES ? kPlacePoints[place] : 0; }

u32 Results_IsRaceOver(const ResultRacer* racers, u32 count) {
    for (u32 i = 0; i < count; ++i) {
        if (!racers[i].finished && !racers[i].out) return 0;
    }
    return 1;
}

void Results_Compute(ResultRacer* racers, u32 count, i32* finishOrder, const ResultRules* rules, CupTable* table,
                     RaceResults* out) {
    if (count > RESULTS_MAX_RACERS) count = RESULTS_MAX_RACERS;
    for (u32 place = 0; place < count; ++place) {
        if (finishOrder[place] >= 0) continue;
        i32 chosen = -1;
        for (u32 i = 0; i < count; ++i) {
            if (racers[i].finished || racers[i].racePosition >= RANKED_POSITIONS) continue;
            if (chosen < 0 || racers[i].racePosition < racers[chosen].racePosition) chosen = static_cast<i32>(i);
        }
        if (chosen < 0) continue;
        racers[chosen].finished = 1;
        finishOrder[place] = chosen;
    }

    out->bestTime = 1000000.0f;
    out->mostStars = 0;
    i64 starsTotal = 0;
    i64 counted = 0;
    for (u32 i = 0; i < count; ++i) {
        ResultRacer& k = racers[i];
        const i32 place = PlaceOf(finishOrder, count, i);
        if (place >= 0) table->cupPoints[i] += Results_PlacePoints(static_cast<u32>(place));
        // The documented rule pays the awards by each kart's race position
        // when the results are made. Here they go by the finishing place,
        // like the cup points: karts that are over the line drive on and
        // overtake one another, so by race position the winner could be paid
        // the third place's award. A kart without a place (out of the race)
        // is paid nothing.
        const u32 awardPlace = place >= 0 ? static_cast<u32>(place) : RESULTS_PLACES;
        if (rules->gameType == GAMETYPE_SINGLE_RACE && rules->hasSingleRaceAwards) {
            k.stars += static_cast<f32>(static_cast<i32>(Award(rules->singleRaceAwards, awardPlace)));
        }
        if (rules->gameType == GAMETYPE_CUP && rules->hasCupAwards && rules->lastRace) {
            k.stars += static_cast<f32>(static_cast<i32>(Award(rules->cupAwards, awardPlace)));
        }
        if (!k.out) {
            starsTotal += static_cast<i64>(k.stars);
            ++counted;
        }
        if (k.raceTime < out->bestTime) {
            out->bestTime = k.raceTime;
            out->bestTimeRacer = i;
            table->resultTime[i] = k.raceTime;
        }
        if (k.stars > static_cast<f32>(out->mostStars)) {
            out->mostStars = static_cast<u32>(k.stars);
            out->mostStarsRacer = i;
        }
        table->standing[i] = i;
    }
    out->starsGained = counted ? static_cast<i32>(starsTotal / counted) : 0;
    if (rules->useCurrentStars) out->starsGained -= static_cast<i32>(rules->progressStars);
    table->raceStars = out->starsGained;
    table->cupStars += out->starsGained;
    if (count > 0) table->cupPoints[out->bestTimeRacer] += 2;

    for (u32 i = 0; i < count; ++i) {
        const u32 penalty = racers[i].explosions * rules->explosionPenalty;
        table->cupPoints[i] = table->cupPoints[i] > penalty ? table->cupPoints[i] - penalty : 0;
    }
    // Equal points keep the earlier slot first.
    for (u32 pass = 0; pass < count; ++pass) {
        for (u32 i = 0; i + 1 < count; ++i) {
            u32& a = table->standing[i];
            u32& b = table->standing[i + 1];
            if (table->cupPoints[a] < table->cupPoints[b]) {
                const u32 t = a;
                a = b;
                b = t;
            }
        }
    }
}

u32 Results_QualifyPassed(f32 trackTime, f32 runTime) { return trackTime >= runTime ? 1 : 0; }
