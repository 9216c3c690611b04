#pragma once
// The kart's record kept in step with its raycast vehicle.
#include "base/types.h"

struct TruckData;
struct RaycastVehicle;

// The constructor's copy of the vehicle's steering and pedal tuning, and the
// record's start values.
void Truck_InitData(TruckData* data, RaycastVehicle* vehicle, u32 slot);
// Speed, gear and revs from the vehicle, the last speed kept.
void Truck_ReadVehicleState(TruckData* data);
// One frame of the spin timer: while it is above 0 it runs down by dt and
// the chassis keeps a quarter of its angular velocity.
void Truck_StepSpin(TruckData* data, f32 dt);
