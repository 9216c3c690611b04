#include "game/race/kart/truckstate.h"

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
    data->previousSpeed = data->speed;
    data->speed = Vehicle_GetSpeedMph(data->vehicle);
    data->gear = Vehicle_GetCurrentGear(data->vehicle);
    data->engineValue = Vehicle_GetEngineValue(data->vehicle);
}
