#pragma once
// The kart's sounds beside its engine: the brake, turbo, shield and
// invincibility loops, the skid and the scrape, the horn (a person's on the
// boost button, a computer driver's now and then) and the winner's fanfare.
#include "base/types.h"

struct GameObject;
struct TruckData;
struct RaceControls;
struct Vector3d;

enum TruckLoop : u32 {
    LOOP_BRAKE = 1,
    LOOP_TURBO = 2,
    LOOP_SHIELD = 4,
    LOOP_INVINCIBLE = 8,
};
// The loops a person's kart wants now: the brake while braking (or on the
// handbrake) faster than 5 mph going forward with a wheel on the ground;
// the others while their pickup lasts.
u32 Truck_LoopsWanted(const TruckData* data, u32 braking, u32 reversing, u32 wheelsDown);
// Starts and releases a person's loops for this frame.
void Truck_UpdateLoopSounds(GameObject* truck, const RaceControls* controls);

// The skid's volume after a frame: it fades out (5 x dt) while the wheels'
// total contact is under 50, else follows min(1, total / 1500) at 10 x dt.
f32 Truck_SkidVolume(f32 volume, f32 total, f32 dt);
// The skid loop of a racing kart.
void Truck_UpdateSkidSound(GameObject* truck, f32 dt);

// A scrape: the scrape loop runs on for a quarter second after the last
// touch, and sparks fly from the point.
void Truck_Scrape(GameObject* truck, const Vector3d* point);
// The scrape loop is released when its time runs out.
void Truck_UpdateScrape(GameObject* truck, f32 dt);

// The horn's pitch for the kart's engine offset and a random -1..1.
u32 Truck_HornFrequency(f32 frequencyOffset, f32 r);
// A person's horn sounds while the boost button is held with no pickup to
// use, and not in a wreck.
void Truck_UpdateHumanHorn(GameObject* truck, u32 boostHeld);
// A computer driver looks every second or so and honks one time in 30, for
// half a second to five seconds.
void Truck_UpdateComputerHorn(GameObject* truck, f32 dt);
// The first kart over the line plays its "Win" sound.
void Truck_PlayWin(GameObject* truck);

// Releases the brake, shield, invincible and turbo loops, the engine loops
// and the horn.
void Truck_StopSounds(GameObject* truck);
// The skid and the scrape (a reset).
void Truck_ReleaseSkidAndScrape(GameObject* truck);
// Every sound of the kart (its end).
void Truck_ReleaseAllSounds(GameObject* truck);
// Every racer's engine sound for this frame.
void Truck_UpdateAllEngineSounds();
