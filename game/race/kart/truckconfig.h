#pragma once
// The game's own settings of a kart, read from its vehicle configuration
// file ("VhRaycastVehicle" section): damage behaviour, vehicle sounds, debris
// models and the shadow; and the driver's speech files.
#include "base/types.h"

struct TruckData;
struct SoundBankEntry;
struct BlockPool;
using ObjectPool = BlockPool;

// Each returns null (and leaves the kart's values as they are) when the file
// does not open.
void* Truck_LoadDamage(TruckData* data, const char* configName);
// Registers the 22 vehicle sounds under slot x 23 + k and sets the engine
// pitch curves from the file's engine settings.
void* Truck_LoadSoundFx(TruckData* data, const char* configName);
void* Truck_LoadDebris(TruckData* data, const char* configName, ObjectPool* pool);
// The shadow texture ("ShadowFile", "ShadowAlpha", "ShadowHeight"), its size
// on the ground and the light's direction; the kart holds the texture.
void* Truck_LoadShadow(TruckData* data, const char* configName);
// Registers the character's sixteen speech files for the slot; the result of
// the last registration. Slots from TRUCK_SPEECH_SLOTS on get none.
SoundBankEntry* Truck_LoadSpeech(const char* characterName, u32 slot);

// Engine loop n's pitch: base frequency at minimumRpm and the slope per rpm
// up to optimumRpm + 1500.
void Truck_SetEnginePitch(TruckData* data, u32 n, f32 minPercent, f32 maxPercent, f32 tweak, f32 minimumRpm,
                          f32 optimumRpm);
