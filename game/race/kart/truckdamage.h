#pragma once
// The hit and damage rules of a kart: who can be hit, how hard a collision
// hurts, the health that follows and the wreck.
#include "base/types.h"

struct TruckData;

// Not shielded, not invincible, not just hit, no shield weapon, not finished.
u32 Truck_IsVulnerableData(const TruckData* data);

enum TruckImpactKind : u32 {
    IMPACT_SCENERY = 0,
    IMPACT_KART = 1,
    IMPACT_ANIM_PATH = 2,
};
enum TruckImpactSound : u32 {
    IMPACT_SOUND_NONE = 0,
    IMPACT_SOUND_LAND = 1,
    IMPACT_SOUND_KART = 2,
    IMPACT_SOUND_GROUND = 3,
};
struct TruckImpact {
    f32 damage;   // to apply at the contact point; 0 for none
    f32 anger;    // fed to the passengers
    u32 sound;    // IMPACT_SOUND_*
    f32 volume;   // of the hit sound
    u32 scrape;   // 1 starts a scrape with sparks
    u32 landing;  // 1 for a landing: nothing else happens
};
// What a contact of impact speed s does. cutoff and multiplier are the
// scenery's DamageNRVCutoff and DamageNRVMultiplier, or for a kart the other
// kart's OtherVehicleNRVCutoff and OtherVehicleCollisionDamage.
TruckImpact Truck_ClassifyImpact(u32 kind, f32 s, f32 normalY, f32 upY, f32 kartSpeed, f32 cutoff, f32 multiplier);

// Health after dealt damage, the damage flash when shown; the vehicle's damage
// level that follows (0, 1 or 2).
u32 Truck_TakeDamage(TruckData* data, f32 dealt, u32 damageFlash);
// With damage off the kart is whole again; with explosions on, a kart at no
// health is wrecked: 1 on the frame it explodes.
u32 Truck_CheckWreckData(TruckData* data, u32 useDamage, u32 useExplosion);
// Whether the kart is in its wreck (the explosion) now.
u32 Truck_IsWreckedData(const TruckData* data);
