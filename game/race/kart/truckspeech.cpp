/*
 * Turns race events into spoken lines. Truck_Say draws a roll, Truck_ChooseSpeech picks a line or
 * none, and a chosen line sets the speech timer, which silences further events until
 * Truck_UpdatePlaceSpeech has run it down. That function also compares the kart's place with the
 * last one and raises the two place events itself.
 */
#include "game/race/kart/truckspeech.h"

#include "engine/objects/gameobject.h"
#include "engine/platform/soundbank.h"
#include "game/race/kart/truck.h"
#include "game/race/kart/truckdata.h"
#include "game/race/players.h"

namespace {

constexpr f32 kHold = 2.0f;

// Speech draws from a sequence of its own: what a driver says never shifts
// the race's shared random choices (pickups, computer drivers, respawns).
u32 gSpeechSeed = 1;

// Gives 0 to 32767 from the upper bits, because the low bits of such a generator repeat after very
// few steps.
u32 NextRoll() {
    gSpeechSeed = gSpeechSeed * 1103515245u + 12345u;
    return (gSpeechSeed >> 16) & 0x7FFFu;
}

// The first line of each event's variants.
constexpr u32 kFall = 0, kImpact = 3, kPower = 7, kSuccess = 10, kTakeOver = 13;

}  // namespace

i32 Truck_ChooseSpeech(const TruckData* data, u32 event, u32 n, u32 roll) {
    if (!data || data->computerDriven || data->speechTimer > 0.0f) return -1;
    switch (event) {
    case SPEECH_FALL: return static_cast<i32>(kFall + roll % 3);
    case SPEECH_IMPACT: return roll % 3 ? static_cast<i32>(kImpact + roll / 3 % 3) : -1;
    case SPEECH_SUCCESS: return roll % 8 ? -1 : static_cast<i32>(kSuccess + roll / 8 % 3);
    case SPEECH_TAKE_OVER: return roll % 8 ? -1 : static_cast<i32>(kTakeOver + roll / 8 % 2);
    case SPEECH_POWER: return n < 3 ? static_cast<i32>(kPower + n) : -1;
    default: return -1;
    }
}

void Truck_Say(GameObject* truck, u32 event, u32 n) {
    TruckData* data = Truck_GetData(truck);
    const i32 k = Truck_ChooseSpeech(data, event, n, NextRoll());
    // A kart without data also ends here, as Truck_ChooseSpeech answers -1 for it, so data is not
    // null below.
    if (k < 0) return;
    data->speechTimer = kHold;
    SoundBank_Play(Truck_SpeechId(data->slot, static_cast<u32>(k)), 1.0f, 24000, truck->frame);
}

void Truck_SayFall(GameObject* truck) { Truck_Say(truck, SPEECH_FALL); }
void Truck_SayImpact(GameObject* truck) { Truck_Say(truck, SPEECH_IMPACT); }
void Truck_SaySuccess(GameObject* truck) { Truck_Say(truck, SPEECH_SUCCESS); }
void Truck_SayTakeOver(GameObject* truck) { Truck_Say(truck, SPEECH_TAKE_OVER); }
void Truck_SayPower(GameObject* truck, u32 n) { Truck_Say(truck, SPEECH_POWER, n); }

void Truck_UpdatePlaceSpeech(GameObject* truck, f32 dt) {
    TruckData* data = Truck_GetData(truck);
    if (!data) return;
    data->speechTimer = data->speechTimer > dt ? data->speechTimer - dt : 0.0f;
    if (!data->playerRecord) return;
    // The old place must be saved before the refresh overwrites it, or no change would ever show.
    // A higher number is a worse place: 2 to 3 is a loss.
    data->previousPlace = data->place;
    Truck_RefreshPlace(truck);
    if (data->place > data->previousPlace) Truck_SayTakeOver(truck);
    if (data->place < data->previousPlace) Truck_SaySuccess(truck);
}
