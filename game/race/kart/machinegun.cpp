#include "game/race/kart/machinegun.h"

#include "engine/draw/linebuffer.h"
#include "engine/draw/particle.h"
#include "engine/objects/framenode.h"
#include "engine/objects/gameobject.h"
#include "engine/objects/scalar.h"
#include "engine/platform/sound.h"
#include "game/race/kart/truck.h"
#include "game/race/kart/truckhit.h"
#include "game/race/kart/truckweapons.h"
#include "game/race/truckmain.h"
#include "game/race/world/effects.h"
#include "game/race/world/shootobject.h"

namespace {

constexpr f32 kFlashSize = 0.6f;

Particle* Flash(const Sprite3d* sprite, const Vector3d* at, const f32 velocity[3], f32 size, f32 lifetime) {
    const f32 sizes[2] = {size, size};
    return Particle_Create(nullptr, sprite, &at->x, velocity, sizes, 1.0f, 1.0f, 0.0f, 0.75f, lifetime);
}

// A target the kart chose a while ago may be gone since: only objects of
// the race's pools count.
GameObject* LiveTarget(GameObject* truck) {
    GameObject* target = Truck_GetTargetObject(truck);
    if (!target || Truck_IsTruck(target)) return target;
    return Object_IsLive(TruckMain_GetScenePool(), target) || Object_IsLive(TruckMain_GetDynamicPool(), target)
               ? target
               : nullptr;
}

}  // namespace

void MachineGun_Register() { Callback_Register("MachineGun_Fire", MachineGun_Fire); }

void MachineGun_Fire(GameObject* truck, u32, u32) {
    if (!Truck_IsTruck(truck)) return;
    Sound_Play(Truck_GetWeaponSound(truck), truck->frame);
    Vector3d muzzle, kart, at, up;
    Truck_GetOutletWorld(truck, &muzzle);
    Truck_GetPosition(truck, &kart);
    FrameNode_GetWorldAxes(truck->frame, &at, &up);
    const f32 still[3] = {0.0f, 0.0f, 0.0f};
    // The flame sprite fills its quad: a flash the size of the driver's
    // helmet is a bright burst at the gun; three units hid the kart from its
    // own camera.
    Flash(Effects_GetVehicleFlare(), &muzzle, still, kFlashSize, 0.1f);

    // The round's tracer leaves the muzzle: along the kart's heading for a
    // random length, or to the point it hits.
    const f32 length = (Math_RandomSigned() + 1.0f) * 25.0f;
    Vector3d tracerEnd = {muzzle.x + at.x * length, muzzle.y + at.y * length, muzzle.z + at.z * length};
    if (GameObject* target = LiveTarget(truck)) {
        Vector3d p;
        if (Truck_IsTruck(target)) {
            // The side of the target kart that faces the shooter, a little up.
            Truck_GetPosition(target, &p);
            Vector3d toShooter;
            Vector3d_Sub(&toShooter, &kart, &p);
            Vector3d_Normalize(&toShooter);
            p = {p.x + toShooter.x * 2.0f, p.y + toShooter.y * 2.0f + 1.0f, p.z + toShooter.z * 2.0f};
        } else {
            Truck_GetTargetPoint(truck, &p);
        }
        // The sparks die away as they fly: drawn additively they show no
        // fading alpha, so their colour fades, and the ones thrown at the
        // camera are dim by the time they come near it.
        for (u32 i = 0; i < 5; ++i) {
            const f32 v[3] = {Math_RandomSigned() * 5.0f, Math_RandomSigned() * 5.0f, Math_RandomSigned() * 5.0f};
            Particle* spark = Flash(Effects_GetSpark(), &p, v, 1.0f, 1.0f);
            if (spark == nullptr) continue;
            Particle_SetSpin(spark, 10.0f * Math_RandomSigned());
            Particle_SetFadeColour(spark, 1);
        }
        const f32 damage = Truck_GetWeaponDamage(truck);
        if (Truck_IsTruck(target) && Truck_IsVulnerable(target)) Truck_ApplyDamage(target, &p, damage);
        // Targets set up to be shot break under the rounds.
        if (ShootObject_IsShootObject(target)) ShootObject_Hit(target, damage);
        tracerEnd = p;
    }
    const f32 from[4] = {255.0f, 255.0f, 0.0f, 255.0f}, to[4] = {64.0f, 64.0f, 0.0f, 128.0f};
    if (LineBuffer* lines = Effects_GetLineBuffer()) LineBuffer_AddLine(lines, &muzzle.x, &tracerEnd.x, from, to, 1);
}
