#pragma once
// The driver's speech: a person's kart cries out as it falls off the track,
// grunts at knocks, cheers a power-up and comments on places won and lost.
// The lines are sound-bank entries 216 + 16 x slot + k (k 0..15).
#include "base/types.h"

struct GameObject;
struct TruckData;

// Only the first four slots (the people's) have speech: their ids,
// 216..279, stay clear of the crowd's cheers from 280 and of the level
// objects' sounds.
constexpr u32 TRUCK_SPEECH_SLOTS = 4;

enum TruckSpeechEvent : u32 {
    SPEECH_FALL,       // Fall 1..3
    SPEECH_IMPACT,     // two times in three: Impact 1..3
    SPEECH_SUCCESS,    // one time in eight: Success 1..3
    SPEECH_TAKE_OVER,  // one time in eight: TakeOver 1..2
    SPEECH_POWER,      // Power n + 1
};

// The line k the driver says for the event, or -1 for none: a computer's
// kart says nothing, nor does a driver within 2 seconds of the last line.
// roll (a rand() value) decides the chance and picks among the variants.
i32 Truck_ChooseSpeech(const TruckData* data, u32 event, u32 n, u32 roll);
// Says the chosen line at the kart and holds the next for 2 seconds.
void Truck_Say(GameObject* truck, u32 event, u32 n = 0);
// The driver's lines by event.
void Truck_SayFall(GameObject* truck);
void Truck_SayImpact(GameObject* truck);
void Truck_SaySuccess(GameObject* truck);
void Truck_SayTakeOver(GameObject* truck);
void Truck_SayPower(GameObject* truck, u32 n);
// Every frame: the speech hold runs down; a driver who lost places since
// the last frame complains, one who gained places gloats.
void Truck_UpdatePlaceSpeech(GameObject* truck, f32 dt);
