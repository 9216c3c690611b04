#pragma once
// Player cameras: the camera pass of every view and the drawing of a view.
#include "base/types.h"

struct FrameNode;
struct PlayerRecord;

// Moves every player's camera after its kart.
void PlayerCamera_UpdateAll(f32 dt);
// Draws the view of the record with the sky.
void PlayerCamera_RenderView(PlayerRecord* record, FrameNode* sky);
