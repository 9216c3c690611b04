/*
 * Takes a kart's engine sound from a random wait through the ignition to running, with the state
 * kept in engineSoundState. The four loops start silent when the wait ends, but their volume and
 * pitch are driven only in the running state, from levels and frequencies worked out by the
 * truckhandling functions. Both ways of starting the loops go through StartLoops, which releases
 * the old ones first.
 */
#include "game/race/kart/truckengine.h"

#include <cmath>

#include "engine/objects/scalar.h"
#include "engine/platform/sound.h"
#include "engine/platform/soundbank.h"
#include "game/race/kart/truckdata.h"
#include "game/race/kart/truckhandling.h"

namespace {

// engineLoops[0] is the idle loop, 1..3 the engine loops 0..2.
constexpr u32 kLoopSound[4] = {TRUCK_SOUND_IDLE, TRUCK_SOUND_ENGINE, TRUCK_SOUND_ENGINE2, TRUCK_SOUND_ENGINE3};

u32 BaseFrequency(const TruckData* data) {
    return static_cast<u32>(std::trunc(data->frequencyOffset + 24000.0f));
}

void StartLoops(TruckData* data, FrameNode* emitter) {
    Truck_ReleaseEngineLoops(data);
    for (u32 i = 0; i < 4; ++i) {
        data->engineLoops[i] =
            SoundBank_Play(Truck_VehicleSoundId(data->slot, kLoopSound[i]), 0.0f, BaseFrequency(data), emitter);
        if (data->engineLoops[i]) Sound_SetVolumeScale(data->engineLoops[i], 0.0f);
        data->loopTargets[i] = data->loopLevels[i] = 0.0f;
    }
}

}  // namespace

void Truck_ReleaseEngineLoops(TruckData* data) {
    for (Sound*& loop : data->engineLoops) {
        Sound_Release(loop);
        // Clearing the slot keeps a later release, such as the one that opens StartLoops, from
        // handing over the same sound twice.
        loop = nullptr;
    }
}

void Truck_PrepareEngineStartData(TruckData* data) {
    Truck_ReleaseEngineLoops(data);
    data->engineSoundState = ENGINE_WAITING;
    data->engineStartTimer = Math_RandomRange(0.0f, 4.0f);
}

void Truck_RestartEngineSounds(TruckData* data, FrameNode* emitter) {
    StartLoops(data, emitter);
    data->engineSoundState = ENGINE_RUNNING;
}

void Truck_UpdateEngineSoundData(TruckData* data, FrameNode* emitter, u32 numberOfGears, f32 dt) {
    switch (data->engineSoundState) {
    case ENGINE_WAITING:
        data->engineStartTimer -= dt;
        if (data->engineStartTimer > 0.0f) return;
        data->engineSoundState = ENGINE_IGNITION;
        data->ignitionTime = 0.0f;
        data->frequencyOffset = Math_RandomSigned() * 6000.0f;
        StartLoops(data, emitter);
        return;
    case ENGINE_IGNITION:
        // Exactly 0 marks the first frame of the ignition; the dt added below keeps the sound from
        // being started again.
        if (data->ignitionTime == 0.0f)
            SoundBank_Play(Truck_VehicleSoundId(data->slot, TRUCK_SOUND_IGNITION), 1.0f, BaseFrequency(data), emitter);
        data->ignitionTime += dt;
        if (data->ignitionTime >= 1.5f) data->engineSoundState = ENGINE_RUNNING;
        return;
    default: break;
    }
    // At a dt of 0.02 a tenth of the gap to engineValue closes each frame, so the pitch glides.
    data->smoothedEngine += (data->engineValue - data->smoothedEngine) * dt * 5.0f;
    // The gearbox counts its first gear as 1.
    Truck_EngineTargets(data->speed, data->gear > 0 ? data->gear - 1 : 0, numberOfGears, data->loopTargets);
    Truck_StepLoopLevels(data, dt);
    for (u32 i = 0; i < 4; ++i) {
        if (!data->engineLoops[i]) continue;
        Sound_SetVolumeScale(data->engineLoops[i], data->loopLevels[i]);
        // The idle loop keeps its starting frequency; the engine loops count from 0 in
        // Truck_LoopFrequency, hence i - 1.
        if (i > 0) Sound_SetFrequency(data->engineLoops[i], Truck_LoopFrequency(data, i - 1));
    }
}
