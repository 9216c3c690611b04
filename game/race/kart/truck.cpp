#include "game/race/kart/truck.h"

// PLACEHOLDER (issue 50): no kart object exists yet; karts are never made,
// so every query below answers for a missing kart.
// PLACEHOLDER (issue 50)
GameObject* Truck_Create(const char*, RaycastVehicle*, ObjectPool*, u32) { return nullptr; }
// PLACEHOLDER (issue 50)
void Truck_SetPlayerRecord(GameObject*, PlayerRecord*) {}
// PLACEHOLDER (issue 50)
void Truck_Reset(GameObject*) {}
// PLACEHOLDER (issue 50)
void Truck_GetPosition(GameObject*, Vector3d* out) { *out = {0.0f, 0.0f, 0.0f}; }
// PLACEHOLDER (issue 50)
u32 Truck_GetWaypointCounter(GameObject*) { return 0; }
// PLACEHOLDER (issue 50)
u32 Truck_IsFinished(GameObject*) { return 0; }
// PLACEHOLDER (issue 50)
u32 Truck_IsOut(GameObject*) { return 0; }
// PLACEHOLDER (issue 50)
void Truck_SetFinished(GameObject*) {}
// PLACEHOLDER (issue 50)
f32 Truck_GetRaceTime(GameObject*) { return 0.0f; }
// PLACEHOLDER (issue 50)
const char* Truck_GetVehicleName(GameObject*) { return ""; }
// PLACEHOLDER (issue 50)
f32 Truck_GetStars(GameObject*) { return 0.0f; }
// PLACEHOLDER (issue 50)
void Truck_SetStars(GameObject*, f32) {}
// PLACEHOLDER (issue 50)
u32 Truck_GetExplosionCount(GameObject*) { return 0; }
// PLACEHOLDER (issue 50)
void Truck_SetHandbrake(GameObject*, u32) {}
// PLACEHOLDER (issue 50)
void Truck_SetPinned(GameObject*, u32) {}
// PLACEHOLDER (issue 50)
void Truck_RestartEngineSounds(GameObject*) {}
// PLACEHOLDER (issue 50)
void Truck_UpdateEngineSound(GameObject*) {}
// PLACEHOLDER (issue 50)
void Truck_UpdateAnimation(GameObject*) {}
// PLACEHOLDER (issue 50)
void Truck_PostPhysicsUpdate(GameObject*) {}
// PLACEHOLDER (issue 50)
void Truck_ResetAllLapTimes(GameObject*) {}
