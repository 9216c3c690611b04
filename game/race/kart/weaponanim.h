#pragma once
// The kart's animated weapon (a hammer or the like, sub-section
// "AnimWeapon"): its nodes named "Weapon_<n>_<radius>_<damage>_<push>" carry
// hit spheres that strike what they touch while the animation swings. Also
// the sweep that moves a weapon's body in short steps so that it touches
// what lies on its way, and the sparks of a hit.
#include "base/types.h"
#include "engine/core/config.h"
#include "engine/objects/vector.h"

struct FrameNode;
struct GameObject;
struct ObjectParams;

// The animation named by "Name" with the suffix "Anim" on frame, and a hit
// sphere in the scene pool for every weapon node under it.
void Truck_LoadAnimWeapon(GameObject* truck, ConfigFile* cfg, FrameNode* frame);
void Truck_FreeAnimWeapon(GameObject* truck);
// Shows or hides the animated weapon and rewinds it (wrecks and respawns).
void Truck_ResetAnimWeapon(GameObject* truck, u32 shown);
// The race restart of a hit sphere: idle, at its node.
void Weapon_HitSphereReset(GameObject* sphere);
u32 Object_IsWeaponAttachment(GameObject* object);

// The hit spheres' object callbacks.
void Weapon_HitSphereConstructor(GameObject* object, ObjectParams* params);
void Weapon_HitSphereDestructor(GameObject* object);
void Weapon_HitSphereUpdate(GameObject* object, f32 seconds);
void Weapon_HitSphereCollision(GameObject* object, GameObject* other, u32 side);

// Moves the object's body from `from` to `to` in five steps, each placed only
// where it fits: an overlap runs the collision callbacks of the pairs that
// penetrate and leaves the body at the last step that fitted; a touch (which
// also runs them) ends the sweep there. 1 when the body reached `to`.
u32 Weapon_SweepTo(GameObject* object, const Vector3d* from, const Vector3d* to, const Vector3d* up);
// n spark particles at point, flying up to spread per axis.
void Weapon_Sparks(const Vector3d* point, u32 n, f32 alpha, const Vector3d* spread);
