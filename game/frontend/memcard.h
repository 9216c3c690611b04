#pragma once
// The memory-card screens: a process that runs over the front end or the
// race while a card operation is asked for.
#include "base/types.h"

struct Process;

// Prepares the screens (start-up).
void MemCardUI_Init();
void MemCardUI_SetMode(i32 mode);
i32 MemCardUI_GetMode();
// The mode named by a front-end link; 0 for none.
i32 MemCardUI_FindMode(const char* name);
// The memory-card process when a mode asks for it, else null; it creates
// the process.
Process* MemCardUI_Run();
// 1 while the memory-card process runs (a pure query).
u32 MemCardUI_IsRunning();
