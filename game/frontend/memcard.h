#pragma once
// The memory-card screens: a process that runs over the front end or the
// race while a card operation is asked for.
#include "base/types.h"

struct Process;

// Prepares the screens and reads "MemCard.cfg" (start-up).
void MemCardUI_Init();
// Releases the screens' images (the end of the game).
void MemCardUI_Shutdown();
// 1 Boot, 2 Load, 3 Save, 4 InGame (only after a save or load), 0 none.
void MemCardUI_SetMode(i32 mode);
// The screens test the mode where they keep it; no step of the game calls
// this, tests do.
i32 MemCardUI_GetMode();
// The mode named by a front-end link; 0 for none.
i32 MemCardUI_FindMode(const char* name);
// The memory-card process when a mode asks for it, else null; it creates
// the process.
Process* MemCardUI_Run();
// 1 while the memory-card process runs (a pure query).
u32 MemCardUI_IsRunning();
