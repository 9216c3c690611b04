/*
 * Dirt builds up by time in Truck_StepDirt, and both the timed rise and the wash pass the new
 * stage to the vehicle as its damage level, then refresh the player's meter.
 */
#include "game/race/kart/truckdirt.h"

#include "engine/physics/vehicle.h"
#include "game/frontend/gamestate.h"
#include "game/race/kart/truck.h"
#include "game/race/kart/truckdata.h"
#include "game/race/kart/truckhandling.h"
#include "game/race/players.h"

namespace {

// Karts without a player record have no meter.
void ShowMeter(TruckData* data) {
    if (data->playerRecord != nullptr)
        data->playerRecord->dirtMeter = Truck_DirtMeter(data->dirtStage, data->dirtTimer, GameData_GetDirtThreshold());
}

}  // namespace

u32 Truck_StepDirt(TruckData* data, f32 threshold, f32 dt) {
    // The meter would read past full if the timer ran on at the last stage.
    if (threshold <= 0.0f || data->dirtStage >= TRUCK_DIRT_STAGES) {
        data->dirtTimer = 0.0f;
        return 0;
    }
    data->dirtTimer += dt;
    if (data->dirtTimer < threshold) return 0;
    // Time beyond the threshold is dropped, so a stage takes at least the full threshold.
    data->dirtTimer = 0.0f;
    ++data->dirtStage;
    return 1;
}

void Truck_UpdateDirtStage(GameObject* truck) {
    TruckData* data = Truck_GetData(truck);
    if (data == nullptr || !GameData_GetUseDirt()) return;
    if (Truck_StepDirt(data, GameData_GetDirtThreshold(), Game_GetFrameTime()))
        Vehicle_SetDamageLevel(data->vehicle, data->dirtStage);
    ShowMeter(data);
}

void Truck_Clean(GameObject* truck, u32 levels) {
    TruckData* data = Truck_GetData(truck);
    if (data == nullptr || !GameData_GetUseDirt()) return;
    data->dirtTimer = 0.0f;
    // The comparison keeps the unsigned subtraction from wrapping: 2 levels off stage 1 gives 0.
    data->dirtStage = levels >= data->dirtStage ? 0 : data->dirtStage - levels;
    Vehicle_SetDamageLevel(data->vehicle, data->dirtStage);
    ShowMeter(data);
}
