#pragma once
// The HUD of every view.
#include "base/types.h"

void Hud_Init();
void Hud_Reset();
void Hud_Shutdown();
void Hud_Render();
