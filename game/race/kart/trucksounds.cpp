/*
 * Starts, adjusts and releases a kart's sounds from its record, where each running sound has a
 * handle and null means silent. The update functions compare what the kart is doing with those
 * handles every frame, so a sound is started once and runs until its condition or timer ends.
 * Truck_StopSounds and Truck_ReleaseSkidAndScrape split the handles between them, and
 * Truck_ReleaseAllSounds calls both. The winner's sound is the exception: no handle is kept for
 * it.
 */
#include "game/race/kart/trucksounds.h"

#include <algorithm>
#include <cmath>

#include "engine/objects/gameobject.h"
#include "engine/physics/vehicle.h"
#include "engine/platform/sound.h"
#include "engine/platform/soundbank.h"
#include "game/frontend/gamestate.h"
#include "game/race/kart/truck.h"
#include "game/race/kart/truckdamage.h"
#include "game/race/kart/truckdata.h"
#include "game/race/kart/truckengine.h"
#include "game/race/kart/truckorder.h"
#include "game/race/kart/weaponsdata.h"
#include "game/race/players.h"
#include "game/race/truckmain.h"
#include "game/race/world/effects.h"

namespace {

constexpr u32 kNatural = 24000;
constexpr f32 kScrapeHold = 0.25f;

// Clearing the handle is what lets the sound start again, since the starters here play only when
// they find null.
void Release(Sound** sound) {
    Sound_Release(*sound);
    *sound = nullptr;
}

// A loop runs while wanted: started once, released when it is no longer.
void Keep(Sound** loop, u32 wanted, u32 id, GameObject* truck) {
    // If the play gives null the handle stays null, and the next call tries again.
    if (wanted && *loop == nullptr) *loop = SoundBank_Play(id, 1.0f, kNatural, truck->frame);
    if (!wanted) Release(loop);
}

// The sum is held at 0 before the cast because a negative float has no defined value as a u32. An
// offset of -500.5 gives 23499.
u32 BaseFrequency(const TruckData* data) {
    return static_cast<u32>(std::max(0.0f, std::trunc(data->frequencyOffset + 24000.0f)));
}

// Covers the share rate of the gap left: from 0 towards 1 at 0.1 the value goes 0.1, then 0.19.
// The cap at 1 makes a long frame land on the target and not beyond it.
f32 Approach(f32 value, f32 target, f32 rate) { return value + (target - value) * std::min(1.0f, rate); }

void StartHorn(GameObject* truck, TruckData* data) {
    data->hornSound = SoundBank_Play(Truck_VehicleSoundId(data->slot, TRUCK_SOUND_HORN), 1.0f,
                                     Truck_HornFrequency(data->frequencyOffset, Effects_RandomSigned()), truck->frame);
}

}  // namespace

// The bits are independent, so several loops can run together. Turbo and invincibility follow
// their time left, the shield a plain flag.
u32 Truck_LoopsWanted(const TruckData* data, u32 braking, u32 reversing, u32 wheelsDown) {
    u32 loops = 0;
    if (braking && data->speed > 5.0f && !reversing && wheelsDown > 0) loops |= LOOP_BRAKE;
    if (data->turboTime > 0.0f) loops |= LOOP_TURBO;
    if (data->shieldUp) loops |= LOOP_SHIELD;
    if (data->invincibleTime > 0.0f) loops |= LOOP_INVINCIBLE;
    return loops;
}

void Truck_UpdateLoopSounds(GameObject* truck, const RaceControls* controls) {
    TruckData* d = Truck_GetData(truck);
    if (d == nullptr || controls == nullptr) return;
    u32 wheelsDown = 0;
    // Truck_LoopsWanted asks only whether this sum is above 0, so one wheel in contact is enough
    // for the brake loop.
    for (u32 w = 0; w < 4; ++w) wheelsDown += Vehicle_GetWheelContactFlag(d->vehicle, w);
    const u32 loops = Truck_LoopsWanted(d, controls->brake || controls->handbrake,
                                        Vehicle_GetTransmissionFlag(d->vehicle), wheelsDown);
    Keep(&d->brakeLoop, loops & LOOP_BRAKE, Truck_VehicleSoundId(d->slot, TRUCK_SOUND_BRAKE), truck);
    Keep(&d->turboLoop, loops & LOOP_TURBO, WEAPON_SOUND_TURBO, truck);
    Keep(&d->shieldLoop, loops & LOOP_SHIELD, WEAPON_SOUND_SHIELD, truck);
    Keep(&d->invincibleLoop, loops & LOOP_INVINCIBLE, WEAPON_SOUND_INVINCIBLE, truck);
}

// With total 750, volume 0 and dt 0.02 the target is 0.5 and the rate 0.2, so the new volume is
// 0.1.
f32 Truck_SkidVolume(f32 volume, f32 total, f32 dt) {
    if (total < 50.0f) return Approach(volume, 0.0f, 5.0f * dt);
    return Approach(volume, std::min(1.0f, total / 1500.0f), 10.0f * dt);
}

void Truck_UpdateSkidSound(GameObject* truck, f32 dt) {
    TruckData* d = Truck_GetData(truck);
    if (d == nullptr || d->vehicle == nullptr) return;
    f32 total = 0.0f;
    for (u32 w = 0; w < 4; ++w) total += Vehicle_GetWheelContactValue(d->vehicle, w);
    d->skidVolume = Truck_SkidVolume(d->skidVolume, total, dt);
    if (total < 50.0f) {
        // The fade takes a share of what is left and may only creep towards 0, so 0.05 counts as
        // silent. A skid that resumes before then carries on with the same sound.
        if (d->skidVolume <= 0.05f) Release(&d->skidSound);
    } else if (d->skidSound == nullptr) {
        d->skidSound = SoundBank_Play(Truck_VehicleSoundId(d->slot, TRUCK_SOUND_SKID), 1.0f, BaseFrequency(d), truck->frame);
    }
    if (d->skidSound == nullptr) return;
    Sound_SetVolumeScale(d->skidSound, d->skidVolume);
    // The harder the skid the higher the squeal.
    const f32 ratio = std::min(1.0f, total / 1500.0f);
    // The factor runs from 0.8 to 1.2: a base of 24000 gives 19200 at no contact, 24000 at a total
    // of 750 and 28800 from 1500 up.
    Sound_SetFrequency(d->skidSound, static_cast<u32>(static_cast<f32>(BaseFrequency(d)) * (0.8f + 0.4f * ratio)));
}

void Truck_Scrape(GameObject* truck, const Vector3d* point) {
    TruckData* d = Truck_GetData(truck);
    if (d == nullptr) return;
    // A touch during the hold only renews the timer, so a run of touches is heard as one scrape,
    // though each touch throws its own sparks.
    if (d->scrapeTimer <= 0.0f && d->scrapeSound == nullptr)
        d->scrapeSound = SoundBank_Play(Truck_VehicleSoundId(d->slot, TRUCK_SOUND_SCRAPE), 1.0f, kNatural, truck->frame);
    d->scrapeTimer = kScrapeHold;
    Effects_SparkBurst(truck, point);
}

// Must run every frame: nothing else here counts the timer down, and the loop would sound on after
// the last touch.
void Truck_UpdateScrape(GameObject* truck, f32 dt) {
    TruckData* d = Truck_GetData(truck);
    if (d == nullptr) return;
    d->scrapeTimer = std::max(0.0f, d->scrapeTimer - dt);
    if (d->scrapeTimer <= 0.0f) Release(&d->scrapeSound);
}

// 24000 + trunc(100 r) - trunc(-0.25 x offset): each kart's horn sits a
// quarter of its engine's offset away from the natural pitch.
u32 Truck_HornFrequency(f32 frequencyOffset, f32 r) {
    // An offset of 400 with r 0.5 gives 24000 + 50 + 100 = 24150. The floor of 100 below keeps a
    // very low offset from wrapping round in the unsigned result.
    const i32 f = 24000 + static_cast<i32>(std::trunc(100.0f * r)) - static_cast<i32>(std::trunc(-0.25f * frequencyOffset));
    return static_cast<u32>(std::max(f, 100));
}

// The horn starts once per hold; letting go of the button or being wrecked cuts it off.
void Truck_UpdateHumanHorn(GameObject* truck, u32 boostHeld) {
    TruckData* d = Truck_GetData(truck);
    if (d == nullptr) return;
    if (boostHeld && !Truck_IsWreckedData(d)) {
        if (d->hornSound == nullptr) StartHorn(truck, d);
    } else {
        Release(&d->hornSound);
    }
}

void Truck_UpdateComputerHorn(GameObject* truck, f32 dt) {
    TruckData* d = Truck_GetData(truck);
    if (d == nullptr) return;
    const u32 wrecked = Truck_IsWreckedData(d);
    // While the horn sounds only its own time runs; the timer for the next look stands still until
    // it is released.
    if (d->hornSound != nullptr) {
        d->hornTime -= dt;
        if (d->hornTime <= 0.0f || wrecked) Release(&d->hornSound);
        return;
    }
    d->hornCheckTimer -= dt;
    // The timer keeps falling in a wreck, so a driver may look again in the first frame after it.
    if (d->hornCheckTimer > 0.0f || wrecked) return;
    // With a random part of -1 to 1 the next look comes 0 to 2 seconds later. It is set before the
    // roll, so a failed roll waits too.
    d->hornCheckTimer = 1.0f + Effects_RandomSigned();
    if (Effects_Rand() % 30 != 0) return;
    d->hornTime = Effects_RandomRange(0.5f, 5.0f);
    StartHorn(truck, d);
}

void Truck_PlayWin(GameObject* truck) {
    const TruckData* d = Truck_GetData(truck);
    // The handle is not kept, so the release functions here cannot cut this sound short.
    if (d != nullptr) SoundBank_Play(Truck_VehicleSoundId(d->slot, TRUCK_SOUND_WIN), 1.0f, kNatural, truck->frame);
}

void Truck_StopSounds(GameObject* truck) {
    TruckData* d = Truck_GetData(truck);
    if (d == nullptr) return;
    Release(&d->brakeLoop);
    Release(&d->shieldLoop);
    Release(&d->invincibleLoop);
    Release(&d->turboLoop);
    Truck_ReleaseEngineLoops(d);
    Release(&d->hornSound);
}

void Truck_ReleaseSkidAndScrape(GameObject* truck) {
    TruckData* d = Truck_GetData(truck);
    if (d == nullptr) return;
    Release(&d->skidSound);
    Release(&d->scrapeSound);
    // A volume left over would let the next skid start loud instead of rising from 0.
    d->skidVolume = d->scrapeTimer = 0.0f;
}

void Truck_ReleaseAllSounds(GameObject* truck) {
    Truck_StopSounds(truck);
    Truck_ReleaseSkidAndScrape(truck);
}

// Engine sounds are updated in every phase, the skid only while racing. Records without a kart are
// skipped.
void Truck_UpdateAllEngineSounds() {
    const u32 racing = TruckMain_GetState() && TruckMain_GetState()->racePhase == PHASE_RACING;
    for (u32 i = 0; i < Players_GetCount(); ++i) {
        PlayerRecord* r = Players_GetRecord(i);
        if (r == nullptr || r->kart == nullptr) continue;
        Truck_UpdateEngineSound(r->kart);
        if (racing) Truck_UpdateSkidSound(r->kart, Game_GetFrameTime());
    }
}
