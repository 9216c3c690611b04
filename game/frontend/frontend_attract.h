#pragma once
// The attract demo: the title screen left alone for half a minute starts a
// race that drives itself; when it ends, or any pad's Accept ends it, the
// front end comes back at the title.
#include "base/types.h"

// Counts the time the title stands untouched (idle: nothing else, such as
// the memory-card check, runs over it) and starts the demo when it is up.
void FrontEnd_UpdateAttract(f32 dt, u32 idle);
// 1 once after the demo: the front end opens at the title again.
u32 FrontEnd_TakeAttractReturn();
