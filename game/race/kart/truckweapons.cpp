/*
 * Loads a kart's weapon slots from its configuration and works them every frame.
 * Truck_UpdateWeapons advances the animated weapon, the shield and the machine gun's aim, then
 * passes the buttons to Truck_StepWeaponControls, which changes slots and calls the current slot's
 * fire callback. A callback is handed the kart but not the slot, so one such as Shield_Fire finds
 * its values through currentWeapon, as the getters do. Truck_LoadWeapons fills the slots first,
 * and Truck_FreeWeapons releases what they hold.
 */
#include "game/race/kart/truckweapons.h"

#include <cstdio>

#include "engine/core/config.h"
#include "engine/core/hash.h"
#include "engine/draw/image.h"
#include "engine/objects/framenode.h"
#include "engine/objects/gameobject.h"
#include "engine/objects/matrix.h"
#include "engine/physics/physicsray.h"
#include "engine/platform/sound.h"
#include "engine/scene/animinstance.h"
#include "game/frontend/gamestate.h"
#include "game/race/kart/machinegun.h"
#include "game/race/kart/truck.h"
#include "game/race/kart/truckdata.h"
#include "game/race/kart/truckorder.h"
#include "game/race/kart/weaponanim.h"
#include "game/race/players.h"
#include "game/race/world/pickupobject.h"

namespace {

constexpr u32 RETARGET_FRAMES = 16;
constexpr f32 DEFAULT_ROUNDS_PER_SECOND = 10.0f;

// Null without data or without slots. Otherwise currentWeapon must stay below weaponCount, which
// the functions that change it take care of.
WeaponSlot* Current(TruckData* data) {
    return data && data->weaponCount ? &data->weapons[data->currentWeapon] : nullptr;
}

WeaponSlot* CurrentOf(GameObject* truck) { return Current(Truck_GetData(truck)); }

// A maxAmmo of 0 or less means the weapon needs no ammunition; with a positive one an empty slot
// is unusable.
u32 Usable(const WeaponSlot& slot) { return slot.fire && (slot.maxAmmo <= 0 || slot.ammo != 0); }

// A slot with maxAmmo 0 is never counted down, and a count that has reached 0 stays there.
void UseRound(WeaponSlot* slot) {
    if (slot->ammo != 0 && slot->maxAmmo != 0) --slot->ammo;
}

// The slot must have a callback. It runs before the round is taken, so it still sees the count
// that includes this shot.
void Fire(GameObject* truck, WeaponSlot* slot) {
    slot->fire(truck, 0, 0);
    UseRound(slot);
}

// Reads slot n's keys, whose names begin with the weapon's name.
void LoadSlot(ConfigFile* cfg, const char* name, WeaponSlot* slot) {
    char key[320], text[300];
    // All keys share one buffer, so a result is good only until the next call. Its 320 bytes hold
    // a name of up to 255 characters and a suffix.
    auto keyOf = [&](const char* suffix) {
        std::snprintf(key, sizeof(key), "%s%s", name, suffix);
        return key;
    };
    char type[256];
    // Without a type the weapon's own name serves: a name "Gun" with no "GunType" key looks for
    // the callback "Gun_Fire".
    if (!Cfg_GetString(cfg, keyOf("Type"), type, sizeof(type))) std::snprintf(type, sizeof(type), "%s", name);
    std::snprintf(text, sizeof(text), "%s_Fire", type);
    // If this gives null the slot keeps its number but cannot be fired.
    slot->fire = Callback_Find<ObjectFire>(text);
    Cfg_GetBool(cfg, keyOf("Debounce"), &slot->debounce);
    f32 rounds = 0.0f;
    Cfg_GetFloat(cfg, keyOf("RoundsPerSecond"), &rounds);
    // Written as a negation so that a rate that is not a number is replaced too, along with 0 and
    // negative ones; the division below needs a positive rate. Ten rounds a second give an
    // interval of 0.1.
    if (!(rounds > 0.0f)) {
        // Without a rate an automatic gun would fire once and never again.
        if (slot->fire && !slot->debounce)
            std::fprintf(stderr, "weapons: \"%s\" has no RoundsPerSecond; it fires %g a second\n", name,
                         static_cast<double>(DEFAULT_ROUNDS_PER_SECOND));
        rounds = DEFAULT_ROUNDS_PER_SECOND;
    }
    slot->interval = 1.0f / rounds;
    Cfg_GetFloat(cfg, keyOf("Damage"), &slot->damage);
    Cfg_GetInt(cfg, keyOf("MaxAmmo"), &slot->maxAmmo);
    // A weapon with limited ammunition starts empty and is unusable until Truck_AddAmmo fills it.
    slot->ammo = 0;
    // The hash is what Truck_AddAmmo compares with the pickup's type word; a slot left at 0 takes
    // no pickup.
    if (Cfg_GetString(cfg, keyOf("AmmoPickupID"), text, sizeof(text))) slot->ammoPickupId = Hash_String(text, 0, 1);
    if (Cfg_GetString(cfg, keyOf("SoundEffect"), text, sizeof(text))) slot->sound = Sound_Load(text, 0);
    Cfg_GetVector3(cfg, keyOf("Outlet"), &slot->outlet.x);
    if (Cfg_GetString(cfg, keyOf("HudImage"), text, sizeof(text))) slot->hudImage = Image_Load(text, 1);
    Cfg_GetFloat(cfg, keyOf("Speed"), &slot->speed);
    if (Cfg_GetString(cfg, keyOf("Anim"), text, sizeof(text))) {
        // The frame has no parent yet; Shield_Fire hangs it on the kart when the weapon is used.
        slot->animFrame = FrameNode_Create(nullptr);
        slot->anim = AnimInstance_Load(text, "ANIM", slot->animFrame, nullptr);
    }
}

Vector3d PositionOf(GameObject* object) {
    // The origin is the answer for an object that is no kart and has no frame.
    Vector3d p = {0.0f, 0.0f, 0.0f};
    if (Truck_IsTruck(object)) {
        Truck_GetPosition(object, &p);
    } else if (object && object->frame) {
        FrameNode_GetWorldPosition(object->frame, &p);
    }
    return p;
}

// The kart's facing.
Vector3d AtOf(GameObject* truck) {
    Vector3d at = {0.0f, 0.0f, 1.0f}, up;
    if (truck && truck->frame) FrameNode_GetWorldAxes(truck->frame, &at, &up);
    return at;
}

// What the machine gun would hit from the outlet toward target (a kart) or
// straight ahead: the kart itself unless scenery of the pick list is nearer.
void Retarget(GameObject* truck, TruckData* data) {
    Vector3d from;
    Truck_GetOutletWorld(truck, &from);
    GameObject* kart = Truck_FindTarget(truck);
    Vector3d to = kart ? PositionOf(kart) : Vector3d{};
    if (!kart) {
        const Vector3d at = AtOf(truck);
        // With no kart to aim at, the ray runs 500 units straight ahead from the outlet.
        to = {from.x + at.x * 500.0f, from.y + at.y * 500.0f, from.z + at.z * 500.0f};
    }
    Vector3d hit, normal;
    const Primitive* scenery = Physics_PickRay(0, &from.x, &to.x, &hit.x, &normal.x);
    if (kart) {
        PhysicsBody* body = kart->body;
        Vector3d kartHit;
        const GameObject* struck =
            body ? Physics_CastRay(Game_GetPhysicsWorld(), nullptr, &body, 1, &from.x, &to.x, &kartHit.x, nullptr, 0)
                 : nullptr;
        const u32 nearer = !scenery || Vector3d_DistanceSquared(&from, &kartHit) <= Vector3d_DistanceSquared(&from, &hit);
        if (struck && nearer) {
            data->targetObject = kart;
            // The aim is the target kart's position, the end of the ray, and not the point where
            // the ray struck its body.
            data->targetPoint = to;
            return;
        }
    }
    // When the ray meets nothing only the object is cleared; the target point keeps its last
    // value.
    data->targetObject = scenery ? Physics_GetPrimitiveObject(scenery) : nullptr;
    if (scenery) data->targetPoint = hit;
}

void UpdateAnimWeapon(TruckData* data, u32 change, f32 dt) {
    if (!data->animWeapon) return;
    // A press of the change button starts the animation, and presses during its run are ignored.
    if (!data->animWeaponPlaying) {
        data->animWeaponPlaying = change;
        return;
    }
    // A result of 0 is taken as the end of the run, after which the next press can start it again.
    if (AnimInstance_Advance(data->animWeapon, dt, 0) == 0) {
        data->animWeaponPlaying = 0;
        AnimInstance_Update(data->animWeapon, 0.0f);
    }
}

void UpdateShieldWeapon(TruckData* data, f32 dt) {
    if (!data->shieldWeaponActive) return;
    // The shield remembers the slot that raised it, since the driver may have changed weapons
    // while it lasts.
    WeaponSlot& slot = data->weapons[data->shieldWeaponSlot];
    if (slot.anim) AnimInstance_Advance(slot.anim, dt, 2);
    data->shieldWeaponTime -= dt;
    if (data->shieldWeaponTime <= 0.0f) Truck_EndShieldWeapon(data);
}

}  // namespace

void Truck_LoadWeapons(GameObject* truck, const char* configName) {
    TruckData* data = Truck_GetData(truck);
    ConfigFile* cfg = data && configName ? Cfg_Open(configName) : nullptr;
    if (!cfg) return;
    Cfg_SetSection(cfg, "VhRaycastVehicle");
    Cfg_SetSubSection(cfg, "Weapons");
    u32 n = 0;
    // Names must be numbered from 0 without a gap, as the first missing one ends the list. Those
    // past TRUCK_MAX_WEAPONS are read but not loaded, and the count is capped below.
    for (;; ++n) {
        char key[32], name[256];
        std::snprintf(key, sizeof(key), "Name%u", n);
        if (!Cfg_GetString(cfg, key, name, sizeof(name))) break;
        if (n < TRUCK_MAX_WEAPONS) LoadSlot(cfg, name, &data->weapons[n]);
    }
    data->weaponCount = n < TRUCK_MAX_WEAPONS ? n : TRUCK_MAX_WEAPONS;
    data->currentWeapon = 0;
    // Starting from the slot number spreads the karts' aiming rays over different frames: slot 0
    // aims in its first update, slot 3 in its fourth.
    data->retargetCountdown = data->slot;
    if (!data->weaponFrame) data->weaponFrame = FrameNode_Create(truck->frame);
    // Reads from the same configuration, so the file is closed only afterwards.
    Truck_LoadAnimWeapon(truck, cfg, data->weaponFrame);
    Cfg_Close(cfg);
}

void Truck_FreeWeapons(GameObject* truck) {
    TruckData* data = Truck_GetData(truck);
    if (!data) return;
    // Goes through the whole array, not just the slots in use, and empties each one so that no
    // released pointer can be reached.
    for (WeaponSlot& slot : data->weapons) {
        Sound_Release(slot.sound);
        Image_Destroy(slot.hudImage);
        // The animation goes before the frame it was loaded onto.
        AnimInstance_Release(slot.anim);
        FrameNode_Destroy(slot.animFrame);
        slot = {};
    }
    data->weaponCount = data->currentWeapon = 0;
    // The shield's frame was destroyed above, so the shield must not count as active any longer.
    data->shieldWeaponActive = 0;
    Truck_FreeAnimWeapon(truck);
    FrameNode_DestroyRef(&data->weaponFrame);
}

f32 Truck_GetWeaponDamage(GameObject* truck) {
    const WeaponSlot* slot = CurrentOf(truck);
    return slot ? slot->damage : 0.0f;
}

// The pointer leads into the slot current at the time of the call; after a weapon change it still
// counts that slot's rounds.
i32* Truck_GetAmmoCounter(GameObject* truck) {
    WeaponSlot* slot = CurrentOf(truck);
    return slot ? &slot->ammo : nullptr;
}

Sound* Truck_GetWeaponSound(GameObject* truck) {
    const WeaponSlot* slot = CurrentOf(truck);
    return slot ? slot->sound : nullptr;
}

const Vector3d* Truck_GetWeaponOutlet(GameObject* truck) {
    const WeaponSlot* slot = CurrentOf(truck);
    return slot ? &slot->outlet : nullptr;
}

ImageQuad* Truck_GetWeaponHudImage(GameObject* truck) {
    const WeaponSlot* slot = CurrentOf(truck);
    return slot ? slot->hudImage : nullptr;
}

f32 Truck_GetWeaponSpeed(GameObject* truck) {
    const WeaponSlot* slot = CurrentOf(truck);
    return slot ? slot->speed : 0.0f;
}

AnimInstance* Truck_GetWeaponAnim(GameObject* truck) {
    const WeaponSlot* slot = CurrentOf(truck);
    return slot ? slot->anim : nullptr;
}

// Falls back to the kart's position when it has no weapon or no frame; otherwise the outlet, given
// in the kart's own space, is carried into the world.
void Truck_GetOutletWorld(GameObject* truck, Vector3d* out) {
    *out = PositionOf(truck);
    const Vector3d* outlet = Truck_GetWeaponOutlet(truck);
    if (!outlet || !truck->frame) return;
    Matrix4 world;
    FrameNode_GetWorldMatrix(truck->frame, &world);
    Matrix4_TransformPoint(out, outlet, &world);
}

void Truck_SelectWeapon(GameObject* truck, u32 n) {
    TruckData* data = Truck_GetData(truck);
    if (!data || n >= data->weaponCount) return;
    data->currentWeapon = n;
    // Clearing the wait lets an automatic weapon fire in the first frame the button is held.
    // Unlike the change button, this function accepts an empty slot.
    data->weapons[n].countdown = 0.0f;
}

u32 Truck_IsWeaponUsable(GameObject* truck, u32 n) {
    TruckData* data = Truck_GetData(truck);
    return data && n < data->weaponCount && Usable(data->weapons[n]);
}

u32 Truck_HasWeapons(GameObject* truck) {
    const TruckData* data = Truck_GetData(truck);
    return data && data->weaponCount > 0 ? 1 : 0;
}

void Truck_GetTargetPoint(GameObject* truck, Vector3d* out) {
    TruckData* data = Truck_GetData(truck);
    *out = data ? data->targetPoint : Vector3d{};
}

GameObject* Truck_GetTargetObject(GameObject* truck) {
    TruckData* data = Truck_GetData(truck);
    return data ? data->targetObject : nullptr;
}

u32 Truck_AddAmmo(GameObject* truck, GameObject* pickup) {
    TruckData* data = Truck_GetData(truck);
    if (!data || !pickup) return 0;
    for (u32 n = 0; n < data->weaponCount; ++n) {
        WeaponSlot& slot = data->weapons[n];
        // The test for 0 keeps a pickup whose type word is 0 from matching slots that take no
        // pickup. The first match gets everything, even if it is already full.
        if (slot.ammoPickupId == 0 || slot.ammoPickupId != pickup->typeWordA) continue;
        // The sum is made in 64 bits so that it cannot overflow before it is capped: 90 rounds and
        // 50 more with a maximum of 100 give 100.
        const i64 ammo = static_cast<i64>(slot.ammo) + PickupObject_GetAmount(pickup);
        const i64 cap = slot.maxAmmo > 0 ? slot.maxAmmo : INT32_MAX;
        slot.ammo = static_cast<i32>(ammo < cap ? ammo : cap);
        return 1;
    }
    return 0;
}

// Does nothing when no shield is up, so it can be called more than once.
void Truck_EndShieldWeapon(TruckData* data) {
    if (!data->shieldWeaponActive) return;
    data->shieldWeaponActive = 0;
    FrameNode* frame = data->weapons[data->shieldWeaponSlot].animFrame;
    if (frame) FrameNode_Attach(frame, nullptr);
}

void Shield_Fire(GameObject* truck, u32, u32) {
    TruckData* data = Truck_GetData(truck);
    WeaponSlot* slot = Current(data);
    if (!slot) return;
    data->shieldWeaponActive = 1;
    data->shieldWeaponSlot = data->currentWeapon;
    // For a shield the slot's speed is its duration in seconds. Firing again starts the time
    // afresh.
    data->shieldWeaponTime = slot->speed;
    // The shield is already active here, so one without an animation still protects for its time.
    if (!slot->animFrame) return;
    FrameNode_Attach(slot->animFrame, truck->frame);
    AnimInstance_SetAnimation(slot->anim, 0);
    AnimInstance_Update(slot->anim, 0.0f);
}

GameObject* Truck_FindTarget(GameObject* truck) {
    if (!Truck_IsTruck(truck)) return nullptr;
    const Vector3d p = PositionOf(truck), at = AtOf(truck);
    GameObject* best = nullptr;
    // The cosine of about 37 degrees, the widest angle off the kart's facing that counts. The best
    // aligned kart wins, not the nearest: one 900 away dead ahead (1.0) beats one 50 away at 30
    // degrees (0.87).
    f32 bestDot = 0.8f;
    for (u32 i = 0; i < Players_GetCount(); ++i) {
        const PlayerRecord* r = Players_GetRecord(i);
        GameObject* other = r ? r->kart : nullptr;
        if (!other || other == truck) continue;
        const Vector3d q = PositionOf(other);
        Vector3d d;
        Vector3d_Sub(&d, &q, &p);
        const f32 distanceSq = Vector3d_LengthSquared(&d);
        // Karts beyond 1000 are out of range, and one at the very same spot has no direction to
        // normalise.
        if (distanceSq > 1000.0f * 1000.0f || distanceSq <= 0.0f) continue;
        Vector3d_Normalize(&d);
        const f32 dot = Vector3d_Dot(&d, &at);
        if (dot > bestDot) {
            bestDot = dot;
            best = other;
        }
    }
    return best;
}

void Truck_StepWeaponControls(GameObject* truck, TruckData* data, u32 fire, u32 change, f32 dt) {
    // The latch makes one press one change; it opens again once the button is up.
    if (change && !data->changeLatch) {
        data->changeLatch = 1;
        u32 next = data->currentWeapon + 1;
        while (next < data->weaponCount && !Usable(data->weapons[next])) ++next;
        // The search runs only to the end of the list, then falls back to slot 0, usable or not.
        // With three slots, slot 1 current and slot 2 empty, the change goes to slot 0.
        data->currentWeapon = next < data->weaponCount ? next : 0;
        data->weapons[data->currentWeapon].countdown = 0.0f;
        // With the latch open, a fire button still held shoots a debounced weapon at once after
        // the change.
        data->fireLatch = 0;
    } else if (!change) {
        data->changeLatch = 0;
    }
    WeaponSlot* slot = Current(data);
    if (!slot || !slot->fire || (slot->maxAmmo > 0 && slot->ammo == 0)) return;
    if (!slot->debounce) {
        if (!fire) return;
        // The wait runs only while the button is held; letting go pauses it.
        slot->countdown -= dt;
        if (slot->countdown > 0.0f) return;
        Fire(truck, slot);
        // The wait starts anew and any overrun is dropped, so shots fall on whole frames: with an
        // interval of 0.1 and frames of 0.04 the next one comes after three frames, at 0.12.
        slot->countdown = slot->interval;
    } else if (fire && !data->fireLatch) {
        // A debounced weapon fires once per press and ignores its interval.
        data->fireLatch = 1;
        Fire(truck, slot);
    } else if (!fire) {
        data->fireLatch = 0;
    }
}

void Truck_UpdateWeapons(GameObject* truck) {
    TruckData* data = Truck_GetData(truck);
    const RaceControls* controls = Truck_GetRaceControls();
    if (!data) return;
    const f32 dt = Game_GetFrameTime();
    // Without controls both buttons count as up, while the timers and the animations still run.
    const u32 fire = controls ? controls->fire : 0, change = controls ? controls->weaponChange : 0;
    UpdateAnimWeapon(data, change, dt);
    // In a wreck the shield's time stands still along with the aim and the buttons. Leaving here
    // without slots also means Current is not null below.
    if (!data->weaponCount || data->driverAnim == TRUCK_DRIVER_WRECKED) return;
    UpdateShieldWeapon(data, dt);
    if (data->retargetCountdown == 0) {
        data->retargetCountdown = RETARGET_FRAMES;
        // The aim is refreshed before the buttons are handled, so a shot in this frame uses it.
        // The countdown runs for other weapons too, so a gun just selected may keep an older
        // target for up to 16 frames.
        if (Current(data)->fire == MachineGun_Fire) Retarget(truck, data);
    }
    --data->retargetCountdown;
    Truck_StepWeaponControls(truck, data, fire, change, dt);
}
