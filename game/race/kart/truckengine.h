#pragma once
// The kart's engine sound: a random start, the ignition, then the idle and
// three engine loops mixed by gear and pitched by the revs; and the skid.
#include "base/types.h"

struct TruckData;
struct FrameNode;

enum TruckEngineState : u32 {
    ENGINE_WAITING = 0,   // for its random start
    ENGINE_IGNITION = 1,  // 1.5 s
    ENGINE_RUNNING = 2,
};

// Countdown start: loops released, a start 0..4 s away.
void Truck_PrepareEngineStartData(TruckData* data);
// Starts the four loops silent at the kart's base pitch; running.
void Truck_RestartEngineSounds(TruckData* data, FrameNode* emitter);
// One frame of the engine sound from the kart's speed, gear and revs.
void Truck_UpdateEngineSoundData(TruckData* data, FrameNode* emitter, u32 numberOfGears, f32 dt);
// Releases the four engine loops.
void Truck_ReleaseEngineLoops(TruckData* data);
