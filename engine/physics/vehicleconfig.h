#pragma once
// The readers of the vehicle configuration's sub-sections: each sets the
// section "VHRaycastVehicle" and its sub-section and reads the keys over the
// defaults already in the setup and the record.
#include "base/types.h"
#include "engine/core/config.h"

struct LwsScene;
struct RaycastVehicle;
struct VehicleAerodynamicsSetup;
struct VehicleAngularVelocityDamperSetup;
struct VehicleBrakeSetup;
struct VehicleChassisSetup;
struct VehicleEngineSetup;
struct VehicleFrameworkSetup;
struct VehicleRaycastSetup;
struct VehicleSteeringSetup;
struct VehicleSuspensionSetup;
struct VehicleTransmissionSetup;
struct VehicleWheelsSetup;

void Vehicle_ReadWheels(ConfigFile* cfg, VehicleWheelsSetup* setup, RaycastVehicle* vehicle);
void Vehicle_ReadChassis(ConfigFile* cfg, VehicleChassisSetup* setup);
void Vehicle_ReadSteering(ConfigFile* cfg, VehicleSteeringSetup* setup, RaycastVehicle* vehicle);
void Vehicle_ReadEngine(ConfigFile* cfg, VehicleEngineSetup* setup, RaycastVehicle* vehicle);
void Vehicle_ReadTransmission(ConfigFile* cfg, VehicleTransmissionSetup* setup, RaycastVehicle* vehicle);
void Vehicle_ReadBrake(ConfigFile* cfg, VehicleBrakeSetup* setup);
// The geometry from the layout scene's axle and wheel nodes, relative to the
// chassis's centre-of-mass offset; 0 when a node is missing.
u32 Vehicle_ReadSuspension(ConfigFile* cfg, VehicleSuspensionSetup* setup, LwsScene* layout,
                           const f32 centreOfMass[3]);
void Vehicle_ReadAerodynamics(ConfigFile* cfg, VehicleAerodynamicsSetup* setup);
void Vehicle_ReadAngularVelocityDamper(ConfigFile* cfg, VehicleAngularVelocityDamperSetup* setup);
void Vehicle_ReadRaycast(ConfigFile* cfg, VehicleRaycastSetup* setup);
void Vehicle_ReadFramework(ConfigFile* cfg, VehicleFrameworkSetup* setup);
// "Camera" and "Damage" values of the record (models are loaded by the builder).
void Vehicle_ReadCamera(ConfigFile* cfg, RaycastVehicle* vehicle);
