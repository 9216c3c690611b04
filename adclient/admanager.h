#pragma once
// The game-side ad manager, driven by the engine.
#include "base/types.h"

// Starts the advertising client; 1 when it runs.
u32 Ads_Startup();
void Ads_Shutdown();
// The per-frame step.
void Ads_Update(f32 dt);
