#pragma once
// The game-side ad manager, driven by the engine.
#include "base/types.h"

// Starts the advertising client; 1 when it runs.
u32 Ads_Startup();
void Ads_Shutdown();
// The per-frame step.
void Ads_Update(f32 dt);

// The engine's hooks. A loaded mesh's surfaces named "ADOBJECT-" are bound
// to ad slots; an instance takes its mesh's binding; every mesh draw is
// reported for impression measurement.
void Ads_BindSurface(void* mesh, const char* name);
void Ads_CopyBinding(void* mesh, void* instance);
void Ads_ReportDraw(void* mesh, void* node, void* camera, void* drawParams);
// 1 when pointer is not null.
u32 Ads_CheckNonNull(const void* pointer);
