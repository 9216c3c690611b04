#pragma once
// The kart's weapons: up to eight slots from its vehicle configuration
// (section "VhRaycastVehicle", sub-section "Weapons"), the weapon change and
// firing of each frame, the machine gun's automatic target, ammunition
// pickups and the shield weapon.
//
// Karts fire from the shared control words (RaceControls::fire held,
// ::weaponChange held): a human's pad sets them, and a computer driver sets
// them before Truck_UpdateWeapons runs in its kart's update.
#include "base/types.h"
#include "engine/objects/vector.h"

struct AnimInstance;
struct GameObject;
struct ImageQuad;
struct Sound;
struct TruckData;

void Truck_LoadWeapons(GameObject* truck, const char* configName);
void Truck_FreeWeapons(GameObject* truck);

// The current weapon's values; 0 or null for a kart without weapons.
f32 Truck_GetWeaponDamage(GameObject* truck);
i32* Truck_GetAmmoCounter(GameObject* truck);
Sound* Truck_GetWeaponSound(GameObject* truck);
const Vector3d* Truck_GetWeaponOutlet(GameObject* truck);
ImageQuad* Truck_GetWeaponHudImage(GameObject* truck);
f32 Truck_GetWeaponSpeed(GameObject* truck);
AnimInstance* Truck_GetWeaponAnim(GameObject* truck);
// The current weapon's outlet in world space (the kart's position without
// weapons).
void Truck_GetOutletWorld(GameObject* truck, Vector3d* out);

void Truck_SelectWeapon(GameObject* truck, u32 n);
// Slot n has a fire callback and ammunition (or needs none).
u32 Truck_IsWeaponUsable(GameObject* truck, u32 n);
// 1 when the kart carries any weapon. No step of the game asks; tests do.
u32 Truck_HasWeapons(GameObject* truck);
void Truck_GetTargetPoint(GameObject* truck, Vector3d* out);
GameObject* Truck_GetTargetObject(GameObject* truck);

// The first slot that takes the pickup as ammunition gets its amount, up to
// the slot's maximum; 1 when a slot took it.
u32 Truck_AddAmmo(GameObject* truck, GameObject* pickup);
// The shield weapon off, its animation taken off the kart.
void Truck_EndShieldWeapon(TruckData* data);
// The named callback "Shield_Fire": the current slot's shield for its
// "Speed" seconds.
void Shield_Fire(GameObject* truck, u32, u32);
// The other kart within 1000 units most nearly ahead (within the cone whose
// direction dot the kart's at exceeds 0.8), or null.
GameObject* Truck_FindTarget(GameObject* truck);

// Every frame of a kart: the animated weapon, the shield weapon, the
// target, the weapon change and firing from the control words.
void Truck_UpdateWeapons(GameObject* truck);
// The weapon change and firing part of it, from the two control words.
void Truck_StepWeaponControls(GameObject* truck, TruckData* data, u32 fire, u32 change, f32 dt);
