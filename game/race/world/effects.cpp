#include "game/race/world/effects.h"

// PLACEHOLDER (issue 53): no effects data yet, so no start animation either.
void Effects_Init() {}
// PLACEHOLDER (issue 53)
void Effects_Shutdown() {}
// PLACEHOLDER (issue 53)
void Effects_Update(f32) {}
// PLACEHOLDER (issue 53)
void Effects_ResetStartAnims() {}
// PLACEHOLDER (issue 53)
u32 Effects_StartAnimStep(u32, f32) { return 1; }
