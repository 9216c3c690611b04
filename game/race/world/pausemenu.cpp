#include "game/race/world/pausemenu.h"

// PLACEHOLDER (issue 53): no pause menu yet; the game is never paused.
void PauseMenu_Init() {}
// PLACEHOLDER (issue 53)
void PauseMenu_Shutdown() {}
// PLACEHOLDER (issue 53)
u32 PauseMenu_IsActive() { return 0; }
// PLACEHOLDER (issue 53)
u32 PauseMenu_GetResult() { return 0; }
// PLACEHOLDER (issue 53)
void PauseMenu_Open(u32) {}
// PLACEHOLDER (issue 53)
void PauseMenu_Render() {}
// PLACEHOLDER (issue 53)
void PauseMenu_DrawBackdrop() {}
// PLACEHOLDER (issue 53)
void PauseMenu_DrawInfoText() {}
