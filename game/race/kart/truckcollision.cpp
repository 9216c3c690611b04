#include "game/race/kart/truckcollision.h"

#include "base/crand.h"
#include "engine/objects/animpath.h"
#include "engine/objects/collisionevents.h"
#include "engine/objects/framenode.h"
#include "engine/objects/gameobject.h"
#include "engine/physics/vehicle.h"
#include "engine/platform/soundbank.h"
#include "game/race/kart/truck.h"
#include "game/race/kart/truckdamage.h"
#include "game/race/kart/truckdata.h"
#include "game/race/kart/truckhit.h"
#include "game/race/kart/trucksounds.h"
#include "game/race/players.h"

namespace {

// One of the three variants of a hit sound (first = k of the first), or
// the plain "Hit" sound when the kart has none of that kind.
// The documented rule plays "Hit" when playing the variant fails; here the
// fallback is judged by whether the kart has the variant's sound at all: the
// play result is null for every one-shot sound, so every knock also played
// "Hit" on top of its own variant (two sounds a knock, clipping in pile-ups).
void PlayHitVariant(const TruckData* data, GameObject* truck, u32 first, f32 volume) {
    const u32 variant = Truck_VehicleSoundId(data->slot, first + static_cast<u32>(Crt_Rand()) % 3);
    const u32 id = SoundBank_Has(variant) ? variant : Truck_VehicleSoundId(data->slot, TRUCK_SOUND_HIT);
    SoundBank_Play(id, volume, 24000, truck->frame);
}

void Truck_PlayLandSound(const TruckData* data, GameObject* truck, f32 volume) {
    PlayHitVariant(data, truck, TRUCK_SOUND_HIT_LAND, volume);
}
void Truck_PlayKartHitSound(const TruckData* data, GameObject* truck, f32 volume) {
    PlayHitVariant(data, truck, TRUCK_SOUND_HIT_TRUCK, volume);
}
void Truck_PlayGroundHitSound(const TruckData* data, GameObject* truck, f32 volume) {
    PlayHitVariant(data, truck, TRUCK_SOUND_HIT_GROUND, volume);
}

}  // namespace

void Truck_CollisionDamage(GameObject* truck, GameObject* other) {
    TruckData* data = Truck_GetData(truck);
    if (data == nullptr || other == nullptr) return;
    const f32 s = Object_GetImpactSpeed();
    Vector3d normal, point, at, up;
    Object_GetCollisionNormal(&normal);
    Object_GetCollisionPoint(&point);
    FrameNode_GetWorldAxes(truck->frame, &at, &up);
    u32 kind = IMPACT_SCENERY;
    f32 cutoff = Vehicle_GetDamageNrvCutoff(data->vehicle);
    f32 multiplier = Vehicle_GetDamageNrvMultiplier(data->vehicle);
    if (const TruckData* rival = Truck_GetData(other)) {
        kind = IMPACT_KART;
        cutoff = Vehicle_GetOtherVehicleNrvCutoff(rival->vehicle);
        multiplier = Vehicle_GetOtherVehicleCollisionDamage(rival->vehicle);
    } else if (AnimPath_IsAnimPath(other)) {
        kind = IMPACT_ANIM_PATH;
    }
    const TruckImpact impact = Truck_ClassifyImpact(kind, s, normal.y, up.y, data->speed, cutoff, multiplier);
    switch (impact.sound) {
        case IMPACT_SOUND_LAND: Truck_PlayLandSound(data, truck, impact.volume); break;
        case IMPACT_SOUND_KART: Truck_PlayKartHitSound(data, truck, impact.volume); break;
        case IMPACT_SOUND_GROUND: Truck_PlayGroundHitSound(data, truck, impact.volume); break;
        default: break;
    }
    if (impact.landing) return;
    if (impact.damage > 0.0f) Truck_ApplyDamage(truck, &point, impact.damage);
    if (impact.scrape) Truck_Scrape(truck, &point);
    if (data->playerRecord != nullptr) Players_OnHit(data->playerRecord, impact.anger);
    Truck_CheckWreck(truck);
}
