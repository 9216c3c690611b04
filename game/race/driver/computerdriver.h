#pragma once
// The computer driver of a kart: made when the kart is reset, it tracks the
// kart's target waypoint along the racing line, and each frame steers and
// works the pedal (aidriver.h), now and then uses a held boost, and chooses
// a weapon when a rival is close ahead or behind. The kart reads its outputs
// into the same vehicle input and control words as a person's keys.
#include "base/types.h"

struct AiController;
struct GameObject;
struct RacingLineWaypoint;

constexpr f32 AI_STUCK_SECONDS = 3.0f;

// Fills slot (or, when null, a new controller) for the kart at waypoint 0
// with its race set-up's rubber band; null when none could be allocated.
AiController* Ai_Create(GameObject* kart, AiController* slot);
void Ai_Destroy(AiController* ai);
// Steering and speed, the random boost and the attack decision.
void Ai_Update(AiController* ai);
// Moves the target waypoint on once the kart is about to pass it (or at
// once with force): 1 when it moved. Otherwise the stuck timer runs.
u32 Ai_AdvanceWaypoint(AiController* ai, u32 force);

f32 Ai_GetSteer(const AiController* ai);
f32 Ai_GetPedal(const AiController* ai);
u32 Ai_GetOutputC(const AiController* ai);
u32 Ai_GetAttackFired(const AiController* ai);
u32 Ai_GetReserved(const AiController* ai);
// The waypoint before the current target.
const RacingLineWaypoint* Ai_GetPreviousWaypoint(const AiController* ai);
