/*
 * Pure rules on numbers and the kart's record, with no engine calls. An impact is first
 * classified, its damage is then taken off the health, and the wreck check comes last because it
 * reads the health that is left.
 */
#include "game/race/kart/truckdamage.h"

#include <algorithm>

#include "game/race/kart/truckdata.h"

// Must equal TRUCK_DRIVER_WRECKED, the value other code may compare driverAnim with.
constexpr u32 DRIVER_ANIM_WRECKED = 8;

u32 Truck_IsVulnerableData(const TruckData* data) {
    return !data->shieldUp && data->invincibleTime <= 0.0f && data->hitCooldown <= 0.0f &&
           !data->shieldWeaponActive && data->controlKind != TRUCK_FINISHED;
}

TruckImpact Truck_ClassifyImpact(u32 kind, f32 s, f32 normalY, f32 upY, f32 kartSpeed, f32 cutoff, f32 multiplier) {
    TruckImpact impact = {};
    impact.volume = std::min(s, 5.0f) * 0.2f;
    // Ground facing up under an upright kart is a landing whatever was hit, even another kart, so
    // it never hurts.
    if (normalY > 0.85f && upY > 0.6f) {
        impact.landing = 1;
        if (s > 2.0f) impact.sound = IMPACT_SOUND_LAND;
        return impact;
    }
    switch (kind) {
    case IMPACT_KART:
        if (s > cutoff) {
            impact.damage = multiplier * s;
            impact.sound = IMPACT_SOUND_KART;
        }
        impact.scrape = kartSpeed > 5.0f;
        impact.anger = s;
        break;
    case IMPACT_ANIM_PATH:
        impact.anger = s;
        if (s > 5.0f) impact.sound = IMPACT_SOUND_KART;
        break;
    default: {
        // An upside-down kart lands on its roll bar: a quarter of the blow.
        const f32 amount = upY < -0.5f ? s * 0.25f : s;
        // The full speed is held against the cutoff, the reduced one sets the damage: upside down
        // at 8 with cutoff 3 and multiplier 2, amount is 2 and damage 4.
        if (s > cutoff) {
            impact.damage = multiplier * amount;
            impact.sound = IMPACT_SOUND_GROUND;
            impact.volume = std::min(amount, 5.0f) * 0.2f;
        }
        impact.scrape = kartSpeed > 5.0f;
        impact.anger = amount;
        break;
    }
    }
    return impact;
}

u32 Truck_TakeDamage(TruckData* data, f32 dealt, u32 damageFlash) {
    if (damageFlash && dealt > 0.0f) data->damageFlash = std::min(data->damageFlash + dealt * 0.05f, 2.0f);
    data->health -= dealt;
    // Exactly 25 is already level 2, exactly 50 still level 0.
    if (data->health <= 25.0f) return 2;
    return data->health < 50.0f ? 1 : 0;
}

u32 Truck_CheckWreckData(TruckData* data, u32 useDamage, u32 useExplosion) {
    if (!useDamage) data->health = 100.0f;
    if (!useExplosion || data->health > 0.0f) return 0;
    // Lifts health off zero so the next frame does not count a second explosion.
    data->health = 1000.0f;
    data->driverAnim = DRIVER_ANIM_WRECKED;
    data->driverAnimPriority = 1000;
    ++data->explosionCount;
    return 1;
}

u32 Truck_IsWreckedData(const TruckData* data) { return data && data->driverAnim == DRIVER_ANIM_WRECKED ? 1 : 0; }
