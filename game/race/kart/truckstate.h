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
