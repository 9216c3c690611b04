/*
 * Fills and burns the player's nitro bar, with nitroReady as the latch between the two. Filling
 * stops once it is set, and burning needs it until the bar is empty.
 */
#include "game/race/kart/trucknitro.h"

#include <algorithm>

#include "game/race/kart/truckdata.h"
#include "game/race/kart/truckorder.h"
#include "game/race/players.h"

void Truck_FillNitro(PlayerRecord* record, f32 rate, f32 dt) {
    if (record == nullptr || record->nitroReady) return;
    record->nitroLevel = std::clamp(record->nitroLevel + rate * dt, 0.0f, 1.0f);
    if (record->nitroLevel == 1.0f) record->nitroReady = 1;
}

u32 Truck_BurnNitro(TruckData* data, RaceControls* controls, f32 dt) {
    PlayerRecord* record = data->playerRecord;
    if (!controls->boost || record == nullptr || !record->nitroReady) return 0;
    // A full bar lasts 1 / 0.2 = 5 seconds.
    record->nitroLevel = std::max(record->nitroLevel - 0.2f * dt, 0.0f);
    if (record->nitroLevel <= 0.0f) record->nitroReady = 0;
    data->turboTime = 0.1f;
    controls->accelerate = 1;
    return 1;
}
