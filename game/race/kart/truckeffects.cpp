#include "game/race/kart/truckeffects.h"

#include <algorithm>
#include <cmath>

#include "engine/draw/particle.h"
#include "engine/objects/framenode.h"
#include "engine/objects/gameobject.h"
#include "engine/objects/matrix.h"
#include "engine/physics/physicsbody.h"
#include "engine/physics/physicsray.h"
#include "engine/physics/vehicle.h"
#include "game/frontend/gamestate.h"
#include "game/race/kart/truck.h"
#include "game/race/kart/truckdamage.h"
#include "game/race/kart/truckdata.h"
#include "game/race/kart/truckhandling.h"
#include "game/race/playercamera.h"
#include "game/race/players.h"
#include "game/race/world/effects.h"
#include "game/race/world/scenery.h"

namespace {

constexpr u32 REAR_WHEEL = 2;  // the rear wheels are 2 and 3
constexpr u32 DEFAULT_DUST_FRAMES = 13, DEFAULT_SMOKE_FRAMES = 3;
constexpr f32 GRAVITY = 9.81f;
// The documented sparks are 0.35 across, growing by about 1 a second and
// spinning; here each is a streak along its flight, as long as it flies in
// SPARK_STREAK_TIME seconds and SPARK_STREAK_WIDTH wide, neither growing nor
// spinning (growth would stretch the streak, a spin does not show on it):
// flying sparks read as short bright lines.
constexpr f32 SPARK_STREAK_TIME = 0.1f, SPARK_STREAK_WIDTH = 0.12f;

f32 R() { return Effects_RandomSigned(); }

// A particle's look and motion.
struct Puff {
    const Sprite3d* sprite;
    Vector3d at;
    Vector3d velocity;
    f32 size;
    f32 rgba[4];
    f32 life;
    f32 growth;
    f32 spin;  // degrees a second, either way
};

Particle* Emit(const Puff& p) {
    const f32 size[2] = {p.size, p.size};
    Particle* particle = Particle_Create(nullptr, p.sprite, &p.at.x, &p.velocity.x, size, p.rgba[0], p.rgba[1],
                                         p.rgba[2], p.rgba[3], p.life);
    if (particle == nullptr) return nullptr;
    Particle_SetAngle(particle, 360.0f * R());
    if (p.spin != 0.0f) Particle_SetSpin(particle, p.spin * R());
    if (p.growth != 0.0f) Particle_SetGrowth(particle, p.growth);
    Particle_SetFadeAlpha(particle, 1);
    return particle;
}

// The documented smoke keeps the speed it is given and the flames show one
// still picture. Here smoke loses SMOKE_DRAG of its speed a second, so that
// a puff thrown off at half the kart's speed slows and hangs in the air
// instead of sailing on beside the kart, and a flame's picture runs through
// the sprite's FLAME_FRAMES frames over its life, opening from a small hot
// core to its full size.
constexpr f32 SMOKE_DRAG = 1.5f;
constexpr u32 FLAME_FRAMES = 2;

void SetDrag(Particle* particle, f32 drag) {
    if (particle == nullptr) return;
    particle->drag = drag;
    particle->flags |= PARTICLE_DRAG;
}

void Animate(Particle* particle, f32 life) {
    if (particle == nullptr) return;
    particle->animFrameTime = life / static_cast<f32>(FLAME_FRAMES);
    particle->flags |= PARTICLE_ANIMATED;
}

// What the emitters need of the kart this frame.
struct Kart {
    GameObject* object;
    TruckData* data;
    Matrix4 world;
    Vector3d position;
    Vector3d drift;  // half the body's velocity
};

Kart Read(GameObject* truck, TruckData* data) {
    Kart k = {truck, data, {}, {}, {}};
    FrameNode_GetWorldMatrix(truck->frame, &k.world);
    Truck_GetPosition(truck, &k.position);
    f32 v[3] = {};
    Physics_GetLinearVelocity(Vehicle_GetChassisBody(data->vehicle), v);
    k.drift = {v[0] * 0.5f, v[1] * 0.5f, v[2] * 0.5f};
    return k;
}

Vector3d ToWorld(const Kart& k, const f32* local) {
    const Vector3d p = {local[0], local[1], local[2]};
    Vector3d out;
    Matrix4_TransformPoint(&out, &p, &k.world);
    return out;
}

Vector3d Drift(const Kart& k, f32 x, f32 y, f32 z) { return {k.drift.x + x, k.drift.y + y, k.drift.z + z}; }

// Turbo: a flame at every exhaust and, one time in three, a puff of smoke.
// The documented flame flies off at half the body's speed plus a random
// push; here it is held at the pipe (its place is kept relative to the
// kart's frame) and only the random push moves it, so that the turbo flame
// burns at the exhaust instead of being left behind on the road. The smoke
// puff keeps the documented push and hangs in the air behind the kart.
void Truck_EmitExhaust(const Kart& k) {
    const RaycastVehicle* vehicle = k.data->vehicle;
    constexpr f32 FLAME_LIFE = 0.5f;
    for (u32 n = 0; n < Vehicle_GetNumExhausts(vehicle); ++n) {
        const Vector3d at = ToWorld(k, Vehicle_GetExhaustPosition(vehicle, n));
        const Vector3d offset = {at.x - k.world.m[3][0], at.y - k.world.m[3][1], at.z - k.world.m[3][2]};
        Particle* flame = Emit({Effects_GetVehicleFlare(), offset, {R(), R(), R()}, 0.3f + 0.1f * R(),
                                {1.0f, 0.7f, 0.35f, 0.7f}, FLAME_LIFE, 0.0f, 360.0f});
        if (flame != nullptr) {
            flame->frame = k.object->frame;
            flame->flags |= PARTICLE_RELATIVE;
            Animate(flame, FLAME_LIFE);
        }
        if (Effects_Rand() % 3 == 0)
            SetDrag(Emit({Effects_GetVehicleSmoke2(), at, Drift(k, R(), R() + 1.0f, R()), 0.4f,
                          {1.0f, 1.0f, 1.0f, 0.9f}, 1.0f, 5.0f + R(), 40.0f}),
                    SMOKE_DRAG);
    }
}

// The points a damaged engine smokes and burns from: its engine nodes, or a
// wreck's middle.
template <typename F>
void ForEachEnginePoint(const Kart& k, F f) {
    if (Truck_IsWreckedData(k.data)) {
        f(k.position);
        return;
    }
    const RaycastVehicle* vehicle = k.data->vehicle;
    for (u32 n = 0; n < Vehicle_GetNumEngines(vehicle); ++n) f(ToWorld(k, Vehicle_GetEnginePosition(vehicle, n)));
}

void EmitDamage(const Kart& k) {
    const u32 wrecked = Truck_IsWreckedData(k.data);
    const f32 health = k.data->health;
    if ((health < 50.0f || wrecked) && k.data->effectFrame % 8 == 0) {
        const f32 g = Truck_DamageSmokeGrey(health);
        ForEachEnginePoint(k, [&](const Vector3d& at) {
            const f32 r = R();
            SetDrag(Emit({Effects_GetDamageSmoke(), at, Drift(k, R(), (r + 1.0f) * 3.0f + 2.0f, R()), 0.75f,
                          {g, g, 0.8f * g, 0.8f}, Effects_RandomRange(0.35f, 0.85f),
                          Effects_RandomRange(1.0f, 2.0f), 80.0f}),
                    SMOKE_DRAG);
        });
    }
    if (health >= 10.0f && !wrecked) return;
    const u32 sparks = wrecked || k.data->effectFrame % 2 == 0;
    // The documented flame starts at 0.75 and grows by 4 to 8 a second; here
    // it starts at 0.5 and grows by 0.25 to 0.5, so that with its sideways
    // scatter the fire stays within the kart's width (1.5), and it rides with
    // the kart, rising slowly, where the smoke is left behind at half its
    // speed: the chase camera sits just behind the engine, a kart burns until
    // it is wrecked or mended, and flames streaming back at the camera would
    // hide the road for as long.
    ForEachEnginePoint(k, [&](const Vector3d& at) {
        const Vector3d rise = {2.0f * k.drift.x + 0.25f * R(), 2.0f * k.drift.y + 1.0f + 0.5f * R(),
                               2.0f * k.drift.z + 0.25f * R()};
        const f32 life = Effects_RandomRange(0.45f, 0.95f);
        Animate(Emit({Effects_GetVehicleFlare(), at, rise, 0.5f, {1.0f, 0.75f, 0.35f, 0.7f}, life,
                      Effects_RandomRange(0.25f, 0.5f), 0.0f}),
                life);
        if (!sparks) return;
        // A wreck's sparks fly higher and wider.
        const f32 spread = wrecked ? 0.75f : 0.25f, lift = wrecked ? 6.0f : 3.0f;
        Particle* spark = Emit({Effects_GetSparkStretch(), at, Drift(k, spread * R(), lift + R(), spread * R()),
                                SPARK_STREAK_TIME, {1.0f, 0.85f, 0.5f, 1.0f}, Effects_RandomRange(0.25f, 0.5f),
                                0.0f, 0.0f});
        if (spark == nullptr) return;
        const f32 fall[3] = {0.0f, -GRAVITY, 0.0f};
        Particle_SetAcceleration(spark, fall);
        Particle_SetStreak(spark, 1);
        Particle_SetStreakVelocity(spark, 1);
        spark->size[1] = SPARK_STREAK_WIDTH;
    });
}

// The ground object under the kart, for its dust.
GameObject* GroundUnder(const Kart& k) {
    const f32 from[3] = {k.position.x, k.position.y + 3.0f, k.position.z};
    const f32 to[3] = {k.position.x, k.position.y - 50.0f, k.position.z};
    f32 point[3], normal[3];
    return Physics_GetPrimitiveObject(Physics_PickRay(0, from, to, point, normal));
}

// Dust (in the ground's own sprite where it has one) and tyre smoke at the
// rear wheels' contact points.
void EmitWheels(const Kart& k, f32 dt) {
    TruckData* d = k.data;
    if (d->dustIntervals[0] + d->dustIntervals[1] + d->smokeIntervals[0] + d->smokeIntervals[1] <= 0.0f) return;
    GameObject* ground = GroundUnder(k);
    u32 dustFrames = 0, smokeFrames = 0;
    Ground_GetEffectValues(ground, &dustFrames, &smokeFrames, nullptr);
    if (dustFrames == 0) dustFrames = DEFAULT_DUST_FRAMES;
    if (smokeFrames == 0) smokeFrames = DEFAULT_SMOKE_FRAMES;
    const Sprite3d* dust = Ground_GetSprite(ground) ? Ground_GetSprite(ground) : Effects_GetKickup();
    for (u32 w = 0; w < 2; ++w) {
        f32 point[3];
        Vehicle_GetWheelContactPoint(d->vehicle, REAR_WHEEL + w, point);
        const f32 lift = 0.25f + (d->speed >= 5.0f ? Effects_RandomRange(0.0f, 0.25f) : 0.0f);
        const Vector3d at = {point[0], point[1] + lift, point[2]};
        auto emit = [&](f32 interval, f32* countdown, u32 frames, const Sprite3d* sprite, f32 grey) {
            if (interval <= 0.0f) return;
            *countdown -= dt;
            if (*countdown > 0.0f) return;
            *countdown = interval;
            if (Effects_Rand() % frames != 0) return;
            Emit({sprite, at, {0.0f, 0.5f, 0.0f}, Effects_RandomRange(0.35f, 0.45f),
                  {grey, grey, grey, Effects_RandomRange(0.35f, 0.65f)}, Effects_RandomRange(0.5f, 5.0f), 0.0f, 40.0f});
        };
        emit(d->dustIntervals[w], &d->dustCountdown[w], dustFrames, dust, 1.0f);
        emit(d->smokeIntervals[w], &d->smokeCountdown[w], smokeFrames, Effects_GetVehicleSmoke(), 0.85f);
    }
}

}  // namespace

u32 Truck_SeenFromInside(const TruckData* data) {
    const PlayerCamera* camera = data && data->playerRecord ? data->playerRecord->camera : nullptr;
    return camera && camera->activeSlot == 1 && camera->mode != CAMERA_MODE_REAR;
}

void Truck_DustRates(const TruckDustInput* in, f32 dust[2], f32 smoke[2]) {
    for (u32 w = 0; w < 2; ++w) {
        dust[w] = smoke[w] = 0.0f;
        if (!in->wheelDown[w]) continue;
        if ((in->pedal < 0.0f && in->speed < 40.0f) || (in->reverse && in->pedal > 0.0f && in->speed < 20.0f))
            smoke[w] = 0.3f;
        if (in->handbrake) {
            dust[w] = 0.03f;
            smoke[w] = 0.1f;
        } else if (!in->reverse && in->pedal > 0.0f) {
            dust[w] = 0.03f;
            smoke[w] = 0.0f;
        } else if (in->speed > in->topSpeed * 0.5f && std::fabs(in->steer) > 0.9f) {
            dust[w] = smoke[w] = 0.03f;
        }
    }
}

void Truck_SetDustRates(GameObject* truck) {
    TruckData* d = Truck_GetData(truck);
    if (d == nullptr || d->vehicle == nullptr) return;
    TruckDustInput in = {};
    for (u32 w = 0; w < 2; ++w) in.wheelDown[w] = Vehicle_GetWheelContactFlag(d->vehicle, REAR_WHEEL + w);
    in.pedal = d->pedal;
    in.steer = d->steer;
    in.speed = d->speed;
    in.topSpeed = Truck_TopSpeed(Vehicle_GetAbsoluteMaxSpeed(d->vehicle), Game_GetDifficulty(), d->computerDriven, 1.0f);
    in.reverse = Vehicle_GetTransmissionFlag(d->vehicle);
    in.handbrake = d->handbrake;
    Truck_DustRates(&in, d->dustIntervals, d->smokeIntervals);
}

// The grey is 1 - health / 100; a wreck's health of 1000 would make it
// negative, so it is held to 0..1 (black smoke).
f32 Truck_DamageSmokeGrey(f32 health) { return std::clamp(1.0f - health * 0.01f, 0.0f, 1.0f); }

void Truck_EmitEffects(GameObject* truck, f32 dt) {
    TruckData* d = Truck_GetData(truck);
    if (d == nullptr || d->vehicle == nullptr || truck->frame == nullptr) return;
    ++d->effectFrame;
    const Kart k = Read(truck, d);
    const u32 inside = Truck_SeenFromInside(d);
    if (d->turboTime > 0.0f && (truck->flags & OBJECT_SHADOW) && !inside) Truck_EmitExhaust(k);
    if (inside) return;
    EmitDamage(k);
    if (d->speed < 2.0f || Truck_IsWreckedData(d)) return;
    Truck_SetDustRates(truck);
    EmitWheels(k, dt);
}
