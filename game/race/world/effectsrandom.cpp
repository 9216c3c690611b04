// The effects' random sequence, apart from the race's shared one.
#include "game/race/world/effects.h"

namespace {

u32 gSeed = 1;

}  // namespace

u32 Effects_Rand() {
    gSeed = gSeed * 214013u + 2531011u;
    return (gSeed >> 16) & 0x7FFFu;
}

f32 Effects_RandomSigned() { return static_cast<f32>(Effects_Rand() % 20000u) * 0.0001f - 1.0f; }

f32 Effects_RandomRange(f32 a, f32 b) { return a + static_cast<f32>(Effects_Rand() % 20000u) * 0.00005f * (b - a); }

void Effects_SeedRandom(u32 seed) { gSeed = seed; }
