#pragma once
// Effects data and emitters, with the start animation of each view.
#include "base/types.h"

void Effects_Init();
void Effects_Shutdown();
void Effects_Update(f32 dt);
void Effects_ResetStartAnims();
// Advances the start animation of view n; 1 once it has ended (a view
// without one counts as ended).
u32 Effects_StartAnimStep(u32 view, f32 dt);
