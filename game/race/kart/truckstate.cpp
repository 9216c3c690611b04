/*
 * Carries values from a raycast vehicle into the kart's record and damps the chassis during a
 * spin. Truck_InitData stores the vehicle that the other two functions work on, so it has to come
 * first.
 */
#include "game/race/kart/truckstate.h"

#include "engine/physics/physicsbody.h"
#include "engine/physics/vehicle.h"
#include "game/race/kart/truckdata.h"
#include "game/race/kart/truckhandling.h"

void Truck_InitData(TruckData* data, RaycastVehicle* vehicle, u32 slot) {
    data->vehicle = vehicle;
    data->slot = slot;
    data->controlKind = TRUCK_HUMAN;
    data->steerLeftSpeed = Vehicle_GetSteerLeftSpeed(vehicle);
    data->steerRightSpeed = Vehicle_GetSteerRightSpeed(vehicle);
    data->steerAnalogSpeed = Vehicle_GetSteerAnalogSpeed(vehicle);
    data->steerAnalogCutoffSpeed = Vehicle_GetSteerAnalogCutoffSpeed(vehicle);
    data->steerDecay = Vehicle_GetSteerDecay(vehicle);
    data->dsMethod = Vehicle_GetDsMethod(vehicle);
    data->dsSmoothing = Vehicle_GetDsSmoothing(vehicle);
    data->dsDeadZone = Vehicle_GetDsDeadZone(vehicle);
    data->accelerateSpeed = Vehicle_GetAccelerateSpeed(vehicle);
    data->brakeSpeed = Vehicle_GetBrakeSpeed(vehicle);
    data->accelerateBrakeDecay = Vehicle_GetAccelerateBrakeDecay(vehicle);
    data->bestLapTime = 1000000.0f;
    data->health = 100.0f;
    data->water = 1.0f;
    data->damageReduceSpeed = 1000.0f;
    data->smoothedEngine = 1000.0f;
    data->waypointCounter = 1;
    data->holdFlag = 1;
    Truck_FormatHeadNames(data, Vehicle_GetName(vehicle));
}

void Truck_ReadVehicleState(TruckData* data) {
    // The old speed is saved before the new one replaces it. A second call in the same frame would
    // lose the difference between frames.
    data->previousSpeed = data->speed;
    data->speed = Vehicle_GetSpeedMph(data->vehicle);
    data->gear = Vehicle_GetCurrentGear(data->vehicle);
    data->engineValue = Vehicle_GetEngineValue(data->vehicle);
}

void Truck_StepSpin(TruckData* data, f32 dt) {
    if (data->spinTimer <= 0.0f) return;
    // The timer runs down even without a chassis body, and the frame that brings it to 0 still
    // damps.
    data->spinTimer = data->spinTimer > dt ? data->spinTimer - dt : 0.0f;
    PhysicsBody* body = Vehicle_GetChassisBody(data->vehicle);
    if (body == nullptr) return;
    f32 w[3];
    Physics_GetAngularVelocity(body, w);
    // The quarter applies per call and is not scaled by dt: an angular velocity of 8 becomes 2,
    // then 0.5, so the turning dies within a few frames.
    for (f32& c : w) c *= 0.25f;
    Physics_SetAngularVelocity(body, w);
}
