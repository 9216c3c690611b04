#include "game/race/playercamera.h"

// PLACEHOLDER (issue 51): no player cameras yet.
void PlayerCamera_UpdateAll(f32) {}
// PLACEHOLDER (issue 51)
void PlayerCamera_RenderView(PlayerRecord*, FrameNode*) {}
