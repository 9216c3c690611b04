/*
 * Models brakes that heat up when a kart slows and fade once hot. The three functions share the
 * record's brakeTemperature: one heats and cools it, one spends water to cool it, and one weakens
 * the pedal by it.
 */
#include "game/race/kart/truckbrakes.h"

#include <algorithm>

#include "engine/objects/scalar.h"
#include "game/race/kart/truckdata.h"
#include "game/race/kart/truckorder.h"

void Truck_UpdateBrakeHeat(TruckData* data, f32 topSpeed, u32 waterBrakes, f32 dt) {
    data->hitCooldown = std::max(data->hitCooldown - dt, 0.0f);
    if (waterBrakes) {
        // A top speed of 0 (a kart that cannot move) heats nothing.
        if ((data->handbrake || data->brakeFlag) && topSpeed > 0.0f) {
            // At half the top speed, losing 2 since previousSpeed gives 0.5 * 2.5 * 2 * 0.6 = 1.5.
            // Gaining speed gives 0.
            const f32 h = data->speed / topSpeed * 2.5f * std::max(0.0f, data->previousSpeed - data->speed) * 0.6f;
            if (h > 0.0f)
                data->brakeTemperature = std::min(Math_Lerp(data->brakeTemperature, 1.5f, h * dt), 1.0f);
        }
        // Aiming below 0 lets the clamp reach fully cold instead of only nearing it.
        data->brakeTemperature = std::max(Math_Lerp(data->brakeTemperature, -0.25f, 0.0125f * dt), 0.0f);
    }
    data->damageFlash = std::max(data->damageFlash - dt, 0.0f);
}

void Truck_WaterBrakeControls(TruckData* data, RaceControls* controls, f32 dt) {
    if (data->brakeTemperature > TRUCK_HOT_BRAKES && data->speed > 20.0f && controls->handbrake) {
        controls->handbrake = 0;
        controls->brake = 1;
    }
    if (!controls->fire) return;
    data->water = std::max(data->water - 0.1f * dt, 0.0f);
    // Tested after draining, so the frame that empties the tank cools nothing.
    if (data->water > 0.0f) data->brakeTemperature = std::max(data->brakeTemperature - 0.2f * dt, 0.0f);
}

f32 Truck_WaterBrakePedal(TruckData* data, u32 brakeHeld, u32 movingForward, f32 pedal) {
    if (!movingForward) {
        data->brakeFlag = 0;
        return pedal;
    }
    // The pedal is full at the threshold, half at 0.15 above it and zero at 0.3 above.
    if (data->brakeTemperature > TRUCK_HOT_BRAKES && brakeHeld)
        return (0.3f - (data->brakeTemperature - TRUCK_HOT_BRAKES)) * 3.3333333f * pedal;
    return pedal;
}
