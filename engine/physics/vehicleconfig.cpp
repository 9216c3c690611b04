/*
 * Turns the text configuration of a vehicle into the setup structures its components are built
 * from. Each reader first selects its sub-section in the shared ConfigFile and then looks up its
 * keys there, so a lookup placed before that step would search the wrong section. The loops over
 * wheels and gears take their counts from the setup, which must be filled in before the call.
 * Values needed later for driving or for the getters are also stored in the RaycastVehicle. The
 * suspension is the exception in its sources, since its geometry is measured from a layout scene.
 */
#include "engine/physics/vehicleconfig.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/objects/framenode.h"
#include "engine/physics/vehicle.h"
#include "engine/scene/scene.h"
#include "phvehicle/component/vehiclesetups.h"
#include "phvehicle/vehicleframework.h"
#include "phvehicle/vehicleinstance.h"

namespace {

// One 360th of a turn times two pi, so 90 degrees becomes about 1.571 radians.
constexpr f32 kDegreesToRadians = 0.0027777778f * 6.2831855f;
// 100 mph becomes about 44.7 metres per second.
constexpr f32 kMphToMetresPerSecond = 0.44702727f;

// Both tables are indexed by wheel number: left front, right front, left rear, right rear. Entry i
// of one pairs with entry i of the other and with the "Wheel%d" keys, so their order must change
// together. wheelCount must not exceed VEHICLE_MAX_WHEELS, or the suspension loop would index past
// them.
const char* kAxleTops[VEHICLE_MAX_WHEELS] = {"LFrontAxleTop", "RFrontAxleTop", "LRearAxleTop", "RRearAxleTop"};
const char* kWheelNodes[VEHICLE_MAX_WHEELS] = {"LFWheel", "RFWheel", "LRWheel", "RRWheel"};

// The selection stays in cfg until the next call, which is why the helpers below take only a key.
void Section(ConfigFile* cfg, const char* subSection) {
    Cfg_SetSection(cfg, "VHRaycastVehicle");
    Cfg_SetSubSection(cfg, subSection);
}

// "Wheel%d<name>" and the like.
const char* Key(char* buffer, u32 capacity, const char* format, i32 n) {
    // Returns the caller's buffer so that the call can sit inside a lookup. The text lasts only
    // until the next Key call on the same buffer, so each key must be used before another is
    // built. An overlong key is cut to the capacity.
    std::snprintf(buffer, capacity, format, n);
    return buffer;
}

// The result of the lookup is not checked: a missing key simply leaves the default in *out.
void Float(ConfigFile* cfg, const char* key, f32* out) { Cfg_GetFloat(cfg, key, out); }

// Read through a full integer because the target is a single byte. Any non-zero number is stored
// as 1, and a failed lookup leaves the old flag in place.
void Flag(ConfigFile* cfg, const char* key, u8* out) {
    i32 value = 0;
    if (Cfg_GetInt(cfg, key, &value)) *out = value != 0;
}

// A value with an optional unit word: with the unit, times factor.
void Scaled(ConfigFile* cfg, const char* key, const char* unit, f32 factor, f32* out) {
    // The raw text is fetched as well because the number alone does not show its unit. With "deg"
    // in the text, 30 is stored as about 0.524; without it, 30 is stored unchanged and is taken to
    // be in the target unit already. A missing key keeps the default.
    const char* text = Cfg_GetValue(cfg, key);
    if (!text) return;
    f32 value = 0.0f;
    Cfg_GetFloat(cfg, key, &value);
    *out = std::strstr(text, unit) ? value * factor : value;
}

}  // namespace

void Vehicle_ReadWheels(ConfigFile* cfg, VehicleWheelsSetup* setup, RaycastVehicle* vehicle) {
    Section(cfg, "Wheel");
    char key[64];
    for (i32 i = 0; i < setup->wheelCount; ++i) {
        Cfg_GetInt(cfg, Key(key, sizeof(key), "Wheel%dAttachedToAxle", i), &setup->axle[i]);
        Float(cfg, Key(key, sizeof(key), "Wheel%dRadius", i), &setup->radius[i]);
        Float(cfg, Key(key, sizeof(key), "Wheel%dWidth", i), &setup->width[i]);
        Float(cfg, Key(key, sizeof(key), "Wheel%dFriction", i), &setup->friction[i]);
        Float(cfg, Key(key, sizeof(key), "Wheel%dViscosityFriction", i), &setup->viscosityFriction[i]);
        Float(cfg, Key(key, sizeof(key), "Wheel%dMass", i), &setup->mass[i]);
        // The record keeps both friction values so that Vehicle_SetInput can switch between them
        // as the handbrake goes on and off.
        vehicle->wheelViscosity[i] = setup->viscosityFriction[i];
        // The ordinary value is the default for braking and must be set before the optional key is
        // read. A wheel without that key then behaves the same with the handbrake on.
        vehicle->wheelBrakeViscosity[i] = setup->viscosityFriction[i];
        Float(cfg, Key(key, sizeof(key), "Wheel%dBrakeViscosityFriction", i), &vehicle->wheelBrakeViscosity[i]);
    }
}

void Vehicle_ReadChassis(ConfigFile* cfg, VehicleChassisSetup* setup) {
    Section(cfg, "Chassis");
    // These two defaults are set here, so whatever the setup held before is lost, unlike in the
    // readers that keep existing values.
    setup->mass = 1000.0f;
    setup->coordinateSystem = 0;
    Float(cfg, "Mass", &setup->mass);
    Cfg_GetInt(cfg, "CoordinateSystem", &setup->coordinateSystem);
}

void Vehicle_ReadSteering(ConfigFile* cfg, VehicleSteeringSetup* setup, RaycastVehicle* vehicle) {
    Section(cfg, "Steering");
    // Both limits may carry a unit word in the file; the setup holds radians and metres per second
    // once converted.
    Scaled(cfg, "MaxSteeringAngle", "deg", kDegreesToRadians, &setup->maxSteeringAngle);
    Scaled(cfg, "MaxSpeedFullSteeringAngle", "mph", kMphToMetresPerSecond, &setup->maxSpeedFullSteeringAngle);
    // Copied after the conversion, so the getters report the same units as the setup.
    vehicle->maxSteeringAngle = setup->maxSteeringAngle;
    vehicle->maxSpeedFullSteeringAngle = setup->maxSpeedFullSteeringAngle;
    char key[64];
    for (i32 i = 0; i < setup->wheelCount; ++i) Flag(cfg, Key(key, sizeof(key), "Wheel%dDoesSteer", i), &setup->doesSteer[i]);
    // From here on the values go to the record alone; the steering setup does not receive them.
    VehicleSteeringValues& s = vehicle->steer;
    Float(cfg, "SteerLeftSpeed", &s.leftSpeed);
    Float(cfg, "SteerRightSpeed", &s.rightSpeed);
    Float(cfg, "SteerDecay", &s.decay);
    Float(cfg, "SteerAnalogSpeed", &s.analogSpeed);
    Float(cfg, "SteerAnalogCutoffSpeed", &s.analogCutoffSpeed);
    Float(cfg, "AccelerateSpeed", &s.accelerateSpeed);
    Float(cfg, "BrakeSpeed", &s.brakeSpeed);
    Float(cfg, "AccelerateBrakeDecay", &s.accelerateBrakeDecay);
    Cfg_GetInt(cfg, "DsMethod", &vehicle->dsMethod);
    Float(cfg, "DsDeadZone", &vehicle->dsDeadZone);
    Float(cfg, "DsSmoothing", &vehicle->dsSmoothing);
}

void Vehicle_ReadEngine(ConfigFile* cfg, VehicleEngineSetup* setup, RaycastVehicle* vehicle) {
    Section(cfg, "Engine");
    Float(cfg, "MinimumRPM", &setup->minimumRpm);
    Float(cfg, "OptimumRPM", &setup->optimumRpm);
    Float(cfg, "MaximumRPM", &setup->maximumRpm);
    Float(cfg, "Torque", &setup->torque);
    Float(cfg, "TorqueMinimumRPM", &setup->torqueFactorMinimumRpm);
    Float(cfg, "TorqueMaximumRPM", &setup->torqueFactorMaximumRpm);
    Float(cfg, "ResistanceFactorMinimumRPM", &setup->resistanceFactorMinimumRpm);
    Float(cfg, "ResistanceFactorOptimumRPM", &setup->resistanceFactorOptimumRpm);
    Float(cfg, "ResistanceFactorMaximumRPM", &setup->resistanceFactorMaximumRpm);
    Float(cfg, "ClutchSlipRPM", &setup->clutchSlipRpm);
    vehicle->minimumRpm = setup->minimumRpm;
    vehicle->optimumRpm = setup->optimumRpm;
    vehicle->maximumRpm = setup->maximumRpm;
    // The display limit follows the real one unless its own key is present, so this line must come
    // after MaximumRPM has been read.
    vehicle->maximumDisplayRpm = setup->maximumRpm;
    Float(cfg, "MaximumDisplayRPM", &vehicle->maximumDisplayRpm);
    vehicle->absoluteMaxSpeed = 150.0f;
    Float(cfg, "AbsoluteMaxSpeed", &vehicle->absoluteMaxSpeed);
    // Taken after AbsoluteMaxSpeed is read, so a file that sets only that key to 120 also gets a
    // display limit of 120 and not 150.
    vehicle->displayMaxSpeed = vehicle->absoluteMaxSpeed;
    Float(cfg, "DisplayMaxSpeed", &vehicle->displayMaxSpeed);
    // Used by Vehicle_SetInput, which compares the maximum speed with a speed in mph.
    Float(cfg, "ExtraPushStrength", &vehicle->extraPushStrength);
    Float(cfg, "ExtraPushMaxSpeed", &vehicle->extraPushMaxSpeed);
}

void Vehicle_ReadTransmission(ConfigFile* cfg, VehicleTransmissionSetup* setup, RaycastVehicle* vehicle) {
    Section(cfg, "Transmission");
    Float(cfg, "DownShiftRPM", &setup->downShiftRpm);
    Float(cfg, "UpShiftRPM", &setup->upShiftRpm);
    Float(cfg, "ReverseGearRatio", &setup->reverseGearRatio);
    Float(cfg, "PrimaryTransmissionRatio", &setup->primaryTransmissionRatio);
    Float(cfg, "ClutchDelayTime", &setup->clutchDelayTime);
    // Without the keys the gearbox is automatic and reverses by itself.
    u32 manual = 0;
    u32 autoReverse = 1;
    Cfg_GetBool(cfg, "ManualGearbox", &manual);
    Cfg_GetBool(cfg, "AutoReverse", &autoReverse);
    // Comes after the lookups so that it overrides whatever the file asks for.
    if (vehicle->forceAutomatic) {
        manual = 0;
        autoReverse = 1;
    }
    setup->manualGearbox = manual != 0;
    // Automatic reverse is possible only with the automatic gearbox: a file that turns on both
    // keys ends up with manualGearbox set and autoReverse cleared.
    vehicle->autoReverse = !manual && autoReverse;
    char key[64];
    // The ratio keys count gears from 0 and the speed keys from 1. The first gear therefore reads
    // Gear0Ratio, ChangupSpeed1 and ChangdownSpeed1. The spelling is part of the file format and
    // must match the configuration.
    for (i32 g = 0; g < setup->gearCount; ++g) {
        Float(cfg, Key(key, sizeof(key), "Gear%dRatio", g), &setup->gearRatio[g]);
        Float(cfg, Key(key, sizeof(key), "ChangupSpeed%d", g + 1), &setup->changeUpSpeed[g]);
        Float(cfg, Key(key, sizeof(key), "ChangdownSpeed%d", g + 1), &setup->changeDownSpeed[g]);
    }
    for (i32 i = 0; i < setup->wheelCount; ++i)
        Float(cfg, Key(key, sizeof(key), "Wheel%dTorqueRatio", i), &setup->torqueRatio[i]);
}

void Vehicle_ReadBrake(ConfigFile* cfg, VehicleBrakeSetup* setup) {
    Section(cfg, "Brake");
    char key[64];
    for (i32 i = 0; i < setup->wheelCount; ++i) {
        Float(cfg, Key(key, sizeof(key), "Wheel%dMaxBrakingTorque", i), &setup->maxBrakingTorque[i]);
        // Cleared first because Flag writes nothing for a missing key. The other brake values keep
        // the defaults already in the setup.
        setup->handbrake[i] = 0;
        Flag(cfg, Key(key, sizeof(key), "Wheel%dIsConnectedToHandbrake", i), &setup->handbrake[i]);
        Float(cfg, Key(key, sizeof(key), "Wheel%dMinPedalInput", i), &setup->minPedalInput[i]);
        Float(cfg, Key(key, sizeof(key), "Wheel%dMinimumTime", i), &setup->minimumTime[i]);
    }
}

// For each wheel, the spring values come from the file and the mounting point, direction and rest
// length from the positions of two layout nodes.
u32 Vehicle_ReadSuspension(ConfigFile* cfg, VehicleSuspensionSetup* setup, LwsScene* layout,
                           const f32 centreOfMass[3]) {
    Section(cfg, "Suspension");
    char key[64];
    for (i32 i = 0; i < setup->wheelCount; ++i) {
        // A spring without keys gets zero strength and damping, not a leftover value.
        setup->strength[i] = 0.0f;
        setup->dampingCompression[i] = 0.0f;
        setup->dampingRelaxation[i] = 0.0f;
        Float(cfg, Key(key, sizeof(key), "Wheel%dStrength", i), &setup->strength[i]);
        Float(cfg, Key(key, sizeof(key), "Wheel%dDampingCompression", i), &setup->dampingCompression[i]);
        Float(cfg, Key(key, sizeof(key), "Wheel%dDampingRelaxation", i), &setup->dampingRelaxation[i]);
        FrameNode* axle = Scene_FindNumberedItem(layout, kAxleTops[i], 0);
        FrameNode* wheel = Scene_FindNumberedItem(layout, kWheelNodes[i], 0);
        // Leaves in the middle of the loop: earlier wheels are complete, this one has only its
        // spring values, and later ones are untouched. After a 0 the setup must be treated as
        // incomplete.
        if (!axle || !wheel) return 0;
        Vector3d a;
        Vector3d w;
        FrameNode_GetPosition(axle, &a);
        FrameNode_GetPosition(wheel, &w);
        // The layout's x runs the other way from the chassis's.
        const Vector4 h(-a.x - centreOfMass[0], a.y - centreOfMass[1], a.z - centreOfMass[2]);
        // With a centre of mass of (0, 0.5, 0), a wheel node at (2, 1, 3) becomes (-2, 0.5, 3).
        const Vector4 p(-w.x - centreOfMass[0], w.y - centreOfMass[1], w.z - centreOfMass[2]);
        const Vector4 d(p.x - h.x, p.y - h.y, p.z - h.z);
        // The offset was subtracted from both points, so it cancels out here and moves only the
        // hard point. An axle top at (-2, 1, 3) and a wheel at (-2, 0.5, 3) give a rest length of
        // 0.5 and a direction of (0, -1, 0).
        const f32 length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
        setup->hardPoint[i] = h;
        setup->restLength[i] = length;
        // When both nodes lie at the same spot the zero vector is stored as it is, which avoids a
        // division by zero.
        setup->direction[i] = length > 0.0f ? Vector4(d.x / length, d.y / length, d.z / length) : d;
    }
    return 1;
}

void Vehicle_ReadAerodynamics(ConfigFile* cfg, VehicleAerodynamicsSetup* setup) {
    Section(cfg, "Aerodynamics");
    Float(cfg, "AirDensity", &setup->airDensity);
    Float(cfg, "FrontalArea", &setup->frontalArea);
    Float(cfg, "DragCoefficient", &setup->dragCoefficient);
    Float(cfg, "LiftCoefficient", &setup->liftCoefficient);
    // Each axis has its own key, so a file can change one and keep the defaults of the other two.
    Float(cfg, "ExtraGravityX", &setup->extraGravity.x);
    Float(cfg, "ExtraGravityY", &setup->extraGravity.y);
    Float(cfg, "ExtraGravityZ", &setup->extraGravity.z);
}

void Vehicle_ReadAngularVelocityDamper(ConfigFile* cfg, VehicleAngularVelocityDamperSetup* setup) {
    Section(cfg, "AngularVelocityDamper");
    Float(cfg, "NormalSpinDamping", &setup->normalSpinDamping);
    Float(cfg, "CollisionSpinDamping", &setup->collisionSpinDamping);
    Float(cfg, "CollisionThreshold", &setup->collisionThreshold);
}

void Vehicle_ReadRaycast(ConfigFile* cfg, VehicleRaycastSetup* setup) {
    Section(cfg, "RaycastVehicle");
    Float(cfg, "FrictionEqualiser", &setup->frictionEqualiser);
    Float(cfg, "RollFactorTorque", &setup->rollFactorTorque);
    Float(cfg, "PitchFactorTorque", &setup->pitchFactorTorque);
    Float(cfg, "YawFactorTorque", &setup->yawFactorTorque);
    Float(cfg, "ExtraTorqueFactor", &setup->extraTorqueFactor);
    Float(cfg, "ExtraAngularImpulseFactor", &setup->extraAngularImpulseFactor);
    Float(cfg, "YawInertia", &setup->yawInertia);
    Float(cfg, "RollInertia", &setup->rollInertia);
    Float(cfg, "PitchInertia", &setup->pitchInertia);
}

void Vehicle_ReadFramework(ConfigFile* cfg, VehicleFrameworkSetup* setup) {
    Section(cfg, "Framework");
    Cfg_GetInt(cfg, "NumberOfSkidPoints", &setup->numberOfSkidPoints);
    // A negative count from the file is treated as no skid points.
    if (setup->numberOfSkidPoints < 0) setup->numberOfSkidPoints = 0;
    Float(cfg, "MinimumSkidmarkEnergy", &setup->minimumSkidmarkEnergy);
    Float(cfg, "MaximumSkidmarkEnergy", &setup->maximumSkidmarkEnergy);
}

void Vehicle_ReadCamera(ConfigFile* cfg, RaycastVehicle* vehicle) {
    // Defaults for camera 0 only, set before the loop so that its keys can replace them. The x
    // offset and the other cameras keep what the record already holds.
    vehicle->cameraOffsets[0][1] = 5.0f;
    vehicle->cameraOffsets[0][2] = -15.0f;
    vehicle->cameraLinearSpeeds[0] = 2.0f;
    vehicle->cameraDoPick[0] = 1;
    Section(cfg, "Camera");
    char key[64];
    for (i32 c = 0; c < static_cast<i32>(VEHICLE_CAMERAS); ++c) {
        Cfg_GetVector3(cfg, Key(key, sizeof(key), "Offset%d", c), vehicle->cameraOffsets[c]);
        Cfg_GetVector3(cfg, Key(key, sizeof(key), "InterestOffset%d", c), vehicle->cameraInterestOffsets[c]);
        Float(cfg, Key(key, sizeof(key), "LinearSpeed%d", c), &vehicle->cameraLinearSpeeds[c]);
        Cfg_GetInt(cfg, Key(key, sizeof(key), "DoPick%d", c), &vehicle->cameraDoPick[c]);
    }
}
