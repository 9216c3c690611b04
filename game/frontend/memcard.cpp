#include "game/frontend/memcard.h"

namespace {

i32 g_mode;

}  // namespace

// PLACEHOLDER (issue 61)
void MemCardUI_Init() { g_mode = 0; }

void MemCardUI_SetMode(i32 mode) { g_mode = mode; }
i32 MemCardUI_GetMode() { return g_mode; }

// PLACEHOLDER (issue 61): no mode names yet.
i32 MemCardUI_FindMode(const char*) { return 0; }

// PLACEHOLDER (issue 61): the screens never run.
Process* MemCardUI_Run() { return nullptr; }

// PLACEHOLDER (issue 61)
u32 MemCardUI_IsRunning() { return 0; }
