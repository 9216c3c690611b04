#pragma once
// The pause menu: opened by a pad's start press during the race, and after
// the race as the post-race menu.
#include "base/types.h"

void PauseMenu_Init();
void PauseMenu_Shutdown();
// 1 while the game is paused.
u32 PauseMenu_IsActive();
// What the player chose this frame: 0 nothing, 2 restart, 5 quit, 6 end the
// race.
u32 PauseMenu_GetResult();
// State 3: the post-race menu.
void PauseMenu_Open(u32 state);
void PauseMenu_Render();
// The dimmed panel behind the results screens.
void PauseMenu_DrawBackdrop();
// The line of help at the foot of the screen.
void PauseMenu_DrawInfoText();
