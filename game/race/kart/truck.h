#pragma once
// The kart object: a game object of type "Truck" that owns the raycast
// vehicle, the kart's record and its sounds.
#include "base/types.h"
#include "engine/objects/vector.h"

struct GameObject;
struct BlockPool;
using ObjectPool = BlockPool;
struct PlayerRecord;
struct RaycastVehicle;
struct AiController;
struct AnimInstance;
struct TruckData;

struct ObjectParams;

// The object callbacks of a kart.
void Truck_Constructor(GameObject* object, ObjectParams* params);
void Truck_Destructor(GameObject* object);
void Truck_Update(GameObject* object, f32 seconds);
void Truck_Collision(GameObject* object, GameObject* other, u32 side);
// 1 for a kart object.
u32 Truck_IsTruck(GameObject* object);
// The kart's record (the HUD reads it, weapons and pickups change it); null
// for an object that is not a kart.
TruckData* Truck_GetData(GameObject* truck);

// Bit 0 of flags: computer-driven. The vehicle is loaded from configName
// when none is given.
GameObject* Truck_Create(const char* configName, RaycastVehicle* vehicle, ObjectPool* pool, u32 flags);
void Truck_SetPlayerRecord(GameObject* truck, PlayerRecord* record);

// Back on its start place at rest, race state cleared.
void Truck_Reset(GameObject* truck);
void Truck_GetPosition(GameObject* truck, Vector3d* out);
u32 Truck_GetWaypointCounter(GameObject* truck);
u32 Truck_IsFinished(GameObject* truck);
// Out of the race (wrecked for good, or retired).
u32 Truck_IsOut(GameObject* truck);
// Stops racing and counts as finished.
void Truck_SetFinished(GameObject* truck);
f32 Truck_GetRaceTime(GameObject* truck);
// 0 on the frame a lap begins.
f32 Truck_GetLapTime(GameObject* truck);
f32 Truck_GetTurboTime(GameObject* truck);
RaycastVehicle* Truck_GetVehicle(GameObject* truck);
// The vehicle's "Name".
const char* Truck_GetVehicleName(GameObject* truck);
f32 Truck_GetStars(GameObject* truck);
void Truck_SetStars(GameObject* truck, f32 stars);
u32 Truck_GetExplosionCount(GameObject* truck);
// The kart's computer driver (null for anything but a kart).
AiController* Truck_GetComputerDriver(GameObject* truck);
// 1 while a turbo runs.
u32 Truck_IsTurboOn(GameObject* truck);
// Wrecked and blowing up.
u32 Truck_IsWrecked(GameObject* truck);
// The record's values (0 for an object that is not a kart): speed in mph,
// health (100 whole), the held pickup's kind and the turbo's level, the
// brakes' heat and the water (0..1), the lap and lap times, and the
// racing-line waypoint the kart heads for.
f32 Truck_GetSpeed(GameObject* truck);
f32 Truck_GetHealth(GameObject* truck);
u32 Truck_GetHeldPickup(GameObject* truck);
u32 Truck_GetTurboLevel(GameObject* truck);
f32 Truck_GetBrakeTemperature(GameObject* truck);
f32 Truck_GetWater(GameObject* truck);
u32 Truck_GetCurrentLap(GameObject* truck);
f32 Truck_GetBestLapTime(GameObject* truck);
f32 Truck_GetPreviousLapTime(GameObject* truck);
u32 Truck_GetCurrentWaypoint(GameObject* truck);
// Writes of those values: the health as it stands (the vehicle's damage
// zones untouched), the water clamped to 0..1, and the brake flag that
// lights the tail lights of a computer's kart.
void Truck_SetHeldPickup(GameObject* truck, u32 kind);
void Truck_SetTurboLevel(GameObject* truck, u32 level);
void Truck_SetHealthRaw(GameObject* truck, f32 health);
void Truck_SetWater(GameObject* truck, f32 level);
void Truck_SetBrakeFlag(GameObject* truck, u32 on);
// The red flash of a hurt kart's view (0..2; it runs down by the frame time).
f32 Truck_GetDamageFlash(GameObject* truck);
// Creation flag bit 0.
u32 Truck_IsComputerDriven(GameObject* truck);
PlayerRecord* Truck_GetPlayerRecord(GameObject* truck);
// The computer driver's distance to the waypoint it heads for.
f32 Truck_GetLineValue(GameObject* truck);
void Truck_SetLineValue(GameObject* truck, f32 value);
void Truck_SetTurboTime(GameObject* truck, f32 seconds);
// The turbo's top speed while it lasts.
f32 Truck_GetTurboSpeed(GameObject* truck);
// The shield raised by a pickup (1 up), and the seconds of invincibility
// left.
u32 Truck_GetShield(GameObject* truck);
void Truck_SetShield(GameObject* truck, u32 up);
f32 Truck_GetInvincibleTime(GameObject* truck);
// The kart's animated weapon (null for a kart without one).
AnimInstance* Truck_GetAnimWeapon(GameObject* truck);
void Truck_SetAnimWeapon(GameObject* truck, AnimInstance* anim);
// The ground point under the kart, as the camera pass's probe last found it.
void Truck_GetGroundPoint(GameObject* truck, Vector3d* out);
// The kart's place taken from its player record's race position.
void Truck_RefreshPlace(GameObject* truck);
// Keeps the kart's at vector as its start heading (the players' reset, once
// the kart stands on its start place).
void Truck_KeepHeading(GameObject* truck);

// No step of the game uses these; tests and tools do. The second pickup
// counter (a "money" pickup adds to it; the games' money is the player
// record's), the turbo's speed and the invincibility time as written by a
// caller (the race writes its own fields), the engine's revolutions as a
// share of the rev counter's top, and the hidden-driver flag (the views
// here hide the cockpit's own part, not the driver).
u32 Truck_GetMoney(GameObject* truck);
void Truck_SetMoney(GameObject* truck, u32 money);
void Truck_SetTurboSpeed(GameObject* truck, f32 speed);
void Truck_SetInvincibleTime(GameObject* truck, f32 seconds);
// Smoothed engine value / the vehicle's MaximumDisplayRpm; 0 without a
// vehicle or with a top of 0 or less.
f32 Truck_GetRevRatio(GameObject* truck);
u32 Truck_IsDriverHidden(GameObject* truck);
void Truck_SetDriverHidden(GameObject* truck, u32 hidden);
// The kart's computer driver made ready to drive from the kart as it stands
// (the one it has, started again).
void Truck_InitComputerDriver(GameObject* truck);

// The countdown: the handbrake, the vehicle held in place, engine sounds
// and the kart's own animations over the given seconds (the camera pass).
// Vehicle input steer 0, pedal 0, the given handbrake, no reverse.
void Truck_Stop(GameObject* truck, u32 handbrake);
// The countdown's start: every racer's engine loops released and its
// engine started at a random moment of the next four seconds.
void Truck_PrepareEngineStart();
// Parks the kart's vehicle (its chassis and wheels pinned, out of the
// physics step) or sets it driving again.
void Truck_SetParked(GameObject* truck, u32 parked);
void Truck_UpdateEngineSound(GameObject* truck);
void Truck_UpdateAnimation(GameObject* truck, f32 seconds);
void Truck_PostPhysicsUpdate(GameObject* truck);
void Truck_ResetAllLapTimes(GameObject* truck);
