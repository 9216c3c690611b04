#include "game/race/world/hud.h"

// PLACEHOLDER (issue 52): no HUD yet.
void Hud_Init() {}
// PLACEHOLDER (issue 52)
void Hud_Reset() {}
// PLACEHOLDER (issue 52)
void Hud_Shutdown() {}
// PLACEHOLDER (issue 52)
void Hud_Render() {}
