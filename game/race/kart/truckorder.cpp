/*
 * Owns the one RaceControls record the karts share and guards access to it. Truck_Register
 * allocates it and Truck_Unregister frees it; outside that span the getters give null, -1, 0 or
 * TRUCK_NOT_PLACED and the setters do nothing. Finishers are appended by place, and the order can
 * be copied aside as the last race's before it is cleared.
 */
#include "game/race/kart/truckorder.h"

#include <cstdlib>
#include <cstring>

#include "engine/core/hash.h"
#include "engine/objects/callback.h"
#include "game/race/kart/truckpassengers.h"
#include "game/race/kart/truckweapons.h"

static RaceControls* s_controls;

void Truck_Register() {
    Callback_Register("Shield_Fire", Shield_Fire);
    // A second call keeps the record already allocated, so pointers handed out stay good, but both
    // orders below are reset.
    if (!s_controls) s_controls = static_cast<RaceControls*>(std::calloc(1, sizeof(RaceControls)));
    if (!s_controls) return;
    s_controls->pickupHash = Hash_String("Pickup", 1, 1);
    s_controls->cleanupHash = Hash_String("Cleanup", 1, 1);
    s_controls->extraTimeHash = Hash_String("ExtraTime", 1, 1);
    s_controls->nitroHash = Hash_String("Nitro", 1, 1);
    Truck_ClearFinishOrder();
    // With no earlier race, slot i stands at place i, so each slot has a previous place.
    for (u32 i = 0; i < RACE_MAX_RACERS; ++i) s_controls->previousOrder[i] = static_cast<i32>(i);
    Callback_Register("Truck_AddPassengerMessageCallback", Truck_AddPassengerMessageCallback);
}

void Truck_Unregister() {
    std::free(s_controls);
    s_controls = nullptr;
}

RaceControls* Truck_GetRaceControls() { return s_controls; }

void Truck_ClearControls() {
    if (!s_controls) return;
    // Everything before finishOrder is per-kart; a field moved across that boundary would change
    // whether it survives this clear.
    const u32 finishOffset = offsetof(RaceControls, finishOrder);
    std::memset(s_controls, 0, finishOffset);
}

void Truck_ClearFinishOrder() {
    if (!s_controls) return;
    for (u32 i = 0; i < RACE_MAX_RACERS; ++i) {
        s_controls->finishOrder[i] = -1;
        s_controls->finishWords[i] = 0;
    }
    s_controls->finisherCount = 0;
}

void Truck_KeepFinishOrder() {
    if (!s_controls) return;
    // Must run before Truck_ClearFinishOrder, or only -1 entries are kept.
    std::memcpy(s_controls->previousOrder, s_controls->finishOrder, sizeof(s_controls->previousOrder));
}

i32 Truck_GetFinisher(u32 place) {
    if (!s_controls || place >= RACE_MAX_RACERS) return -1;
    return s_controls->finishOrder[place];
}

void Truck_SetFinisher(u32 place, i32 slot) {
    if (!s_controls || place >= RACE_MAX_RACERS) return;
    s_controls->finishOrder[place] = slot;
}

u32 Truck_AddFinisher(u32 slot) {
    if (!s_controls || s_controls->finisherCount >= RACE_MAX_RACERS) return TRUCK_NOT_PLACED;
    // The count is also the next free place: the first finisher gets 0. A slot added twice takes
    // two places.
    const u32 place = s_controls->finisherCount++;
    s_controls->finishOrder[place] = static_cast<i32>(slot);
    return place;
}

u32 Truck_GetFinisherCount() { return s_controls ? s_controls->finisherCount : 0; }

static u32 FindInOrder(const i32* order, u32 slot, u32 vehicleCount) {
    if (vehicleCount > RACE_MAX_RACERS) vehicleCount = RACE_MAX_RACERS;
    for (u32 i = 0; i < vehicleCount; ++i)
        if (order[i] == static_cast<i32>(slot)) return i;
    return TRUCK_NOT_PLACED;
}

u32 Truck_GetPlace(u32 slot, u32 vehicleCount) {
    return s_controls ? FindInOrder(s_controls->finishOrder, slot, vehicleCount) : TRUCK_NOT_PLACED;
}

u32 Truck_GetPreviousPlace(u32 slot, u32 vehicleCount) {
    return s_controls ? FindInOrder(s_controls->previousOrder, slot, vehicleCount) : TRUCK_NOT_PLACED;
}
