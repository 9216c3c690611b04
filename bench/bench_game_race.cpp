#include <benchmark/benchmark.h>

#include <cmath>

#include "game/frontend/gamestate.h"
#include "game/race/players.h"
#include "game/race/racingline.h"

namespace {

// A racing line of 150 waypoints round a 300-unit ring.
void BuildRing() {
    RacingLine_Reset();
    for (u32 i = 0; i < RACINGLINE_MAX_WAYPOINTS; ++i) {
        const f32 a = 6.2831853f * static_cast<f32>(i) / RACINGLINE_MAX_WAYPOINTS;
        const Vector3d p = {300.0f * std::sin(a), 0.0f, 300.0f * std::cos(a)};
        RacingLine_AddWaypoint(&p, i, 0, "__Waypoint_16");
    }
    RacingLine_Finish();
}

// The race's own work of one frame with eight karts and four views: each
// kart finds its waypoint ahead, the racers are ranked, and each view tests
// every kart against its far clip.
void BM_RaceFrameLogic(benchmark::State& state) {
    GameState_Clear();
    Game_SetRaceDirection(1);
    Game_SetLapCount(3);
    BuildRing();
    PlayerRecord records[8] = {};
    Vector3d karts[8];
    for (u32 k = 0; k < 8; ++k) {
        const f32 a = 0.3f * static_cast<f32>(k);
        karts[k] = {295.0f * std::sin(a), 0.5f, 295.0f * std::cos(a)};
    }
    const Vector3d forward = {1, 0, 0};
    for (auto _ : state) {
        PlayerRankEntry entries[8];
        for (u32 k = 0; k < 8; ++k) {
            const RacingLineWaypoint* w = RacingLine_FindNearest(&karts[k]);
            entries[k] = {&records[k], static_cast<i32>(RacingLine_GetIndex(w)),
                          Vector3d_DistanceSquared(&karts[k], &w->position)};
        }
        Players_RankEntries(entries, 8);
        u32 shown = 0;
        for (u32 v = 0; v < 4; ++v)
            for (u32 k = 0; k < 8; ++k) shown += Players_IsKartInView(&karts[v], &forward, &karts[k], 500.0f);
        benchmark::DoNotOptimize(shown);
    }
    RacingLine_Free();
}
BENCHMARK(BM_RaceFrameLogic);

}  // namespace

BENCHMARK_MAIN();
