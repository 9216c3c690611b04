#pragma once
// Raycast vehicles: a kart's chassis carried by wheel rays cast against the
// pick list, built by the physics library's vehicle kit from a compiled
// vehicle configuration (section "VHRaycastVehicle") and its layout scene,
// with the game's own handling, camera and damage values beside it.
#include "base/types.h"

struct AnimInstance;
struct FrameNode;
struct LwsScene;
struct Mesh;
struct PhysicsBody;
struct PhysicsWorld;
class PickList;
class VehicleAction;
class VehicleExtraComponent;
class VehicleFramework;
class VehicleInstance;
class VehicleRaycastHandler;
struct VehicleAerodynamicsSetup;
struct VehicleAngularVelocityDamperSetup;
struct VehicleBrakeSetup;
struct VehicleChassisSetup;
struct VehicleEngineSetup;
struct VehicleFrameworkSetup;
struct VehicleInputSetup;
struct VehicleRaycastSetup;
struct VehicleSteeringSetup;
struct VehicleSuspensionSetup;
struct VehicleTransmissionSetup;
struct VehicleWheelsSetup;

constexpr u32 VEHICLE_MAX_WHEELS = 4;
constexpr u32 VEHICLE_MAX_EXHAUSTS = 16;
constexpr u32 VEHICLE_MAX_ENGINES = 4;
constexpr u32 VEHICLE_MAX_LIGHTS = 8;
constexpr u32 VEHICLE_MAX_PASSENGERS = 5;
constexpr u32 VEHICLE_CAMERAS = 4;
constexpr u32 VEHICLE_DAMAGE_ZONES = 8;
constexpr u32 VEHICLE_MAX_INCIDENTALS = 10;
constexpr u32 VEHICLE_NAME_CAPACITY = 1024;

// Damage zones.
enum : u32 {
    DAMAGE_FRONT = 0,
    DAMAGE_REAR,
    DAMAGE_LEFT_FRONT,
    DAMAGE_LEFT,
    DAMAGE_LEFT_REAR,
    DAMAGE_RIGHT_FRONT,
    DAMAGE_RIGHT,
    DAMAGE_RIGHT_REAR,
};

// Driving modes.
enum : u32 { VEHICLE_MODE_DRIVING = 0, VEHICLE_MODE_PARKED = 1 };

struct VehicleSetups {
    VehicleInputSetup* input;
    VehicleWheelsSetup* wheels;
    VehicleChassisSetup* chassis;
    VehicleSteeringSetup* steering;
    VehicleEngineSetup* engine;
    VehicleTransmissionSetup* transmission;
    VehicleBrakeSetup* brake;
    VehicleSuspensionSetup* suspension;
    VehicleAerodynamicsSetup* aerodynamics;
    VehicleAngularVelocityDamperSetup* damper;
    VehicleRaycastSetup* raycast;
    VehicleFrameworkSetup* framework;
};

struct VehicleSteeringValues {
    f32 leftSpeed;
    f32 rightSpeed;
    f32 decay;
    f32 analogSpeed;
    f32 analogCutoffSpeed;
    f32 accelerateSpeed;
    f32 brakeSpeed;
    f32 accelerateBrakeDecay;
};

struct RaycastVehicle {
    VehicleInstance* instance;
    VehicleAction* action;
    VehicleFramework* framework;
    VehicleRaycastHandler* rays;  // the pick list as the wheels' ray caster
    VehicleExtraComponent* extras[1];  // the angular-velocity damper
    char name[VEHICLE_NAME_CAPACITY];
    u32 numWheels;
    u32 numEvcs;
    u32 numGears;
    f32 turboBarFillupRate;
    PhysicsBody* wheelBodies[VEHICLE_MAX_WHEELS];
    Mesh* wheelMeshes[VEHICLE_MAX_WHEELS];
    FrameNode* wheelFrames[VEHICLE_MAX_WHEELS];
    PhysicsBody* chassisBody;
    Mesh* chassisMesh;
    AnimInstance* chassisAnim;
    FrameNode* rootFrame;
    f32 exhausts[VEHICLE_MAX_EXHAUSTS][3];
    u32 numExhausts;
    f32 engines[VEHICLE_MAX_ENGINES][3];
    u32 numEngines;
    f32 headLights[VEHICLE_MAX_LIGHTS][3];
    u32 numHeadLights;
    f32 tailLights[VEHICLE_MAX_LIGHTS][3];
    u32 numTailLights;
    f32 passengerPositions[VEHICLE_MAX_PASSENGERS][3];
    f32 passengerAt[VEHICLE_MAX_PASSENGERS][3];
    f32 passengerUp[VEHICLE_MAX_PASSENGERS][3];
    u32 numPassengers;
    f32 wheelViscosity[VEHICLE_MAX_WHEELS];
    f32 wheelBrakeViscosity[VEHICLE_MAX_WHEELS];
    VehicleSteeringValues steer;
    f32 absoluteMaxSpeed;
    f32 displayMaxSpeed;
    i32 dsMethod;
    f32 dsDeadZone;
    f32 dsSmoothing;
    f32 minimumRpm;
    f32 optimumRpm;
    f32 maximumRpm;
    f32 maximumDisplayRpm;
    f32 maxSteeringAngle;           // radians
    f32 maxSpeedFullSteeringAngle;  // metres per second
    VehicleSetups setups;
    f32 cameraOffsets[VEHICLE_CAMERAS][3];
    f32 cameraInterestOffsets[VEHICLE_CAMERAS][3];
    f32 cameraLinearSpeeds[VEHICLE_CAMERAS];
    i32 cameraDoPick[VEHICLE_CAMERAS];
    f32 damageNrvCutoff;
    f32 damageNrvMultiplier;
    f32 otherVehicleNrvCutoff;
    f32 otherVehicleCollisionDamage;
    f32 extraPushStrength;
    f32 extraPushMaxSpeed;
    u8 autoReverse;
    u32 forceAutomatic;
    u32 mode;
    u32 handbrakeOn;  // the handbrake of the previous input
    u32 damageEnabled;
    FrameNode* damageFrame;
    LwsScene* damageModels[VEHICLE_DAMAGE_ZONES];
    f32 damageHealth[VEHICLE_DAMAGE_ZONES];
    f32 damageMultipliers[VEHICLE_DAMAGE_ZONES];
    u32 incidentalCount;
    AnimInstance* incidentalAnims[VEHICLE_MAX_INCIDENTALS];
    u32 incidentalActive[VEHICLE_MAX_INCIDENTALS];
    LwsScene* cameraScene;
};

// Builds a kart from its configuration; flags bit 0 forces the automatic
// gearbox with auto-reverse. Null, with the reason logged, when the
// configuration is missing or makes no vehicle that can drive.
RaycastVehicle* Vehicle_Load(PhysicsWorld* world, const char* configName, FrameNode* parentFrame, PickList* pickList,
                             u32 flags);
// Destroys the vehicle's parts and frees its record; the chassis body goes
// with the world.
void Vehicle_Destroy(PhysicsWorld* world, RaycastVehicle* vehicle);

// steer -1..1; pedal negative to accelerate, positive to brake; flag asks
// for reverse.
void Vehicle_SetInput(RaycastVehicle* vehicle, f32 steer, f32 pedal, bool handbrake, bool flag);
// Parked: out of the step and pinned; any other mode drives.
void Vehicle_SetMode(PhysicsWorld* world, RaycastVehicle* vehicle, u32 mode);
// A value of 0 keeps the configured one.
void Vehicle_SetSteeringLimits(RaycastVehicle* vehicle, f32 maxSteeringAngle, f32 maxSpeedFullSteeringAngle);
void Vehicle_UpdateIncidentalAnims(RaycastVehicle* vehicle, f32 dt);

// The damage dealt (amount x the zone's multiplier) by a hit at point.
f32 Vehicle_ApplyDamage(RaycastVehicle* vehicle, const f32* point, f32 amount);
void Vehicle_RecoverDamage(RaycastVehicle* vehicle, f32 amount);
void Vehicle_SetDamageLevel(RaycastVehicle* vehicle, u32 level);
void Vehicle_GetDamageSlotNodes(RaycastVehicle* vehicle, LwsScene* out[VEHICLE_DAMAGE_ZONES], FrameNode* parentFrame);
// The zone a hit at point lands in.
u32 Vehicle_GetDamageZone(const RaycastVehicle* vehicle, const f32 point[3]);

FrameNode* Vehicle_GetRootFrame(const RaycastVehicle* vehicle);
PhysicsBody* Vehicle_GetChassisBody(const RaycastVehicle* vehicle);
AnimInstance* Vehicle_GetChassisAnim(const RaycastVehicle* vehicle);
// Null past the wheels.
FrameNode* Vehicle_GetWheelFrame(const RaycastVehicle* vehicle, u32 i);
const char* Vehicle_GetName(const RaycastVehicle* vehicle);
u32 Vehicle_GetNumberOfGears(const RaycastVehicle* vehicle);
f32 Vehicle_GetTurboBarFillupRate(const RaycastVehicle* vehicle);
// Miles an hour in one unit (metre) a second.
constexpr f32 VEHICLE_MPH_PER_UNIT_PER_SECOND = 2.2369974f;
f32 Vehicle_GetSpeedMph(const RaycastVehicle* vehicle);
f32 Vehicle_GetEngineValue(const RaycastVehicle* vehicle);  // the engine's RPM
u32 Vehicle_GetCurrentGear(const RaycastVehicle* vehicle);  // 1 for the first gear
u32 Vehicle_GetTransmissionFlag(const RaycastVehicle* vehicle);  // 1 while reversing
u32 Vehicle_GetWheelContactFlag(const RaycastVehicle* vehicle, u32 i);
void Vehicle_GetWheelContactPoint(const RaycastVehicle* vehicle, u32 i, f32 out[3]);
// No step of the game reads the normal; kept with the wheel queries, tests check it.
void Vehicle_GetWheelContactNormal(const RaycastVehicle* vehicle, u32 i, f32 out[3]);
// How hard wheel i's tyre slides (its axle's skid value from the friction
// solver; 0 while it grips): the skid sound adds up the four wheels'.
f32 Vehicle_GetWheelContactValue(const RaycastVehicle* vehicle, u32 i);
const f32* Vehicle_GetExhaustPosition(const RaycastVehicle* vehicle, u32 n);
u32 Vehicle_GetNumExhausts(const RaycastVehicle* vehicle);
const f32* Vehicle_GetEnginePosition(const RaycastVehicle* vehicle, u32 n);
u32 Vehicle_GetNumEngines(const RaycastVehicle* vehicle);
const f32* Vehicle_GetHeadLightPosition(const RaycastVehicle* vehicle, u32 n);
u32 Vehicle_GetNumHeadLights(const RaycastVehicle* vehicle);
const f32* Vehicle_GetTailLightPosition(const RaycastVehicle* vehicle, u32 n);
u32 Vehicle_GetNumTailLights(const RaycastVehicle* vehicle);
// 0 past the seats.
u32 Vehicle_GetPassenger(const RaycastVehicle* vehicle, u32 n, f32* position, f32* at, f32* up);
u32 Vehicle_GetNumPassengers(const RaycastVehicle* vehicle);
f32 Vehicle_GetSteerLeftSpeed(const RaycastVehicle* vehicle);
f32 Vehicle_GetSteerRightSpeed(const RaycastVehicle* vehicle);
f32 Vehicle_GetSteerDecay(const RaycastVehicle* vehicle);
f32 Vehicle_GetSteerAnalogSpeed(const RaycastVehicle* vehicle);
f32 Vehicle_GetSteerAnalogCutoffSpeed(const RaycastVehicle* vehicle);
f32 Vehicle_GetAccelerateSpeed(const RaycastVehicle* vehicle);
f32 Vehicle_GetBrakeSpeed(const RaycastVehicle* vehicle);
f32 Vehicle_GetAccelerateBrakeDecay(const RaycastVehicle* vehicle);
i32 Vehicle_GetDsMethod(const RaycastVehicle* vehicle);
f32 Vehicle_GetDsDeadZone(const RaycastVehicle* vehicle);
f32 Vehicle_GetDsSmoothing(const RaycastVehicle* vehicle);
f32 Vehicle_GetAbsoluteMaxSpeed(const RaycastVehicle* vehicle);
// No step of the game reads these three; kept with the vehicle's settings, tests check them.
f32 Vehicle_GetMinimumRpm(const RaycastVehicle* vehicle);
f32 Vehicle_GetOptimumRpm(const RaycastVehicle* vehicle);
f32 Vehicle_GetMaximumDisplayRpm(const RaycastVehicle* vehicle);
f32 Vehicle_GetMaxSteeringAngle(const RaycastVehicle* vehicle);
f32 Vehicle_GetMaxSpeedFullSteeringAngle(const RaycastVehicle* vehicle);
f32 Vehicle_GetDamageNrvCutoff(const RaycastVehicle* vehicle);
f32 Vehicle_GetDamageNrvMultiplier(const RaycastVehicle* vehicle);
f32 Vehicle_GetOtherVehicleNrvCutoff(const RaycastVehicle* vehicle);
f32 Vehicle_GetOtherVehicleCollisionDamage(const RaycastVehicle* vehicle);
// Camera 0 of the vehicle's camera scene and its scene; null without one.
// No step of the game uses it; kept as the vehicle's camera lookup, tests check it.
LwsScene* Vehicle_FindCameraNode(const RaycastVehicle* vehicle, FrameNode** outFrame, f32* outFov);
