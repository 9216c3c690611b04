#pragma once
// What a kart throws into the air: flames and smoke from its exhausts under
// turbo, smoke, fire and sparks from a damaged engine, and dust and tyre
// smoke from its rear wheels.
#include "base/types.h"

struct GameObject;
struct TruckData;

// What the rear wheels' dust and smoke intervals are worked out from.
struct TruckDustInput {
    u32 wheelDown[2];  // the two rear wheels on the ground
    f32 pedal;         // negative drives, positive brakes
    f32 steer;
    f32 speed;
    f32 topSpeed;
    u32 reverse;    // the transmission is in reverse
    u32 handbrake;
};
// Seconds between particles at each rear wheel (0 none): tyre smoke while the
// kart pulls away or backs off from a crawl, dust and smoke on the handbrake,
// dust while braking, dust and smoke in a fast full-lock turn.
void Truck_DustRates(const TruckDustInput* in, f32 dust[2], f32 smoke[2]);
// The kart's intervals from its vehicle and controls.
void Truck_SetDustRates(GameObject* truck);

// The grey of the damage smoke at this health: mid grey at half health,
// paler toward none, black from a wreck.
f32 Truck_DamageSmokeGrey(f32 health);

// A person looking out of the kart (its camera in view 1, not looking back):
// the kart's own exhaust and lamps are not seen from there.
u32 Truck_SeenFromInside(const TruckData* data);

// One frame of the kart's particles.
void Truck_EmitEffects(GameObject* truck, f32 dt);
