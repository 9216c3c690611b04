/*
 * Answers questions about a RaycastVehicle without changing it. Fixed data such as names,
 * positions and tuning values comes straight from the record, while speed, gear, rpm and wheel
 * contact are read from the components of the live instance and so need one to exist. A null
 * vehicle is accepted throughout: value getters then give zero or null, and the getters that fill
 * an array leave it as it was. Zero can therefore be a real value as well as the answer for no
 * vehicle. Pointers handed out refer to the vehicle's own data and are not copies.
 */
#include <cmath>

#include "engine/physics/vehicle.h"
#include "engine/scene/scene.h"
#include "phvehicle/component/vehiclechassis.h"
#include "phvehicle/component/vehicleengine.h"
#include "phvehicle/component/vehicletransmission.h"
#include "phvehicle/component/vehiclewheels.h"
#include "phvehicle/vehicleinstance.h"

namespace {

// The one gate to the live wheel records: no vehicle, no instance and an index past the last wheel
// all give null. With numWheels at 4, index 3 is the last that works. As i is unsigned, a negative
// number passed by a caller wraps to a huge one and is rejected too.
const WheelRecord* Wheel(const RaycastVehicle* vehicle, u32 i) {
    if (!vehicle || !vehicle->instance || i >= vehicle->numWheels) return nullptr;
    return &vehicle->instance->wheels->records[static_cast<i32>(i)];
}

// Only x, y and z are passed on, so out needs room for exactly three floats.
void Copy(f32 out[3], const Vector4& v) {
    out[0] = v.x;
    out[1] = v.y;
    out[2] = v.z;
}

// The result points at the three floats of row n inside the list itself. With a count of 2, n = 1
// gives the second row and n = 2 gives null.
const f32* Entry(const f32 (*list)[3], u32 count, u32 n) { return n < count ? list[n] : nullptr; }

}  // namespace

// These pointers are handed out without taking a reference, so they must not be used after
// Vehicle_Destroy.
FrameNode* Vehicle_GetRootFrame(const RaycastVehicle* vehicle) { return vehicle ? vehicle->rootFrame : nullptr; }
PhysicsBody* Vehicle_GetChassisBody(const RaycastVehicle* vehicle) { return vehicle ? vehicle->chassisBody : nullptr; }
AnimInstance* Vehicle_GetChassisAnim(const RaycastVehicle* vehicle) { return vehicle ? vehicle->chassisAnim : nullptr; }

// Unlike the contact getters this needs no live instance, because the frames are held in the
// record.
FrameNode* Vehicle_GetWheelFrame(const RaycastVehicle* vehicle, u32 i) {
    return vehicle && i < vehicle->numWheels ? vehicle->wheelFrames[i] : nullptr;
}

const char* Vehicle_GetName(const RaycastVehicle* vehicle) { return vehicle ? vehicle->name : nullptr; }
u32 Vehicle_GetNumberOfGears(const RaycastVehicle* vehicle) { return vehicle ? vehicle->numGears : 0; }
f32 Vehicle_GetTurboBarFillupRate(const RaycastVehicle* vehicle) { return vehicle ? vehicle->turboBarFillupRate : 0; }

// The length of the whole velocity vector, so falling counts as speed and reversing still reads
// positive. A velocity of (3, 0, 4) has length 5, which is then multiplied by the mph factor.
// Vehicle_SetInput compares this result with extraPushMaxSpeed.
f32 Vehicle_GetSpeedMph(const RaycastVehicle* vehicle) {
    if (!vehicle || !vehicle->instance) return 0.0f;
    const Vector4& v = vehicle->instance->chassis->linearVelocity;
    return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z) * VEHICLE_MPH_PER_UNIT_PER_SECOND;
}

f32 Vehicle_GetEngineValue(const RaycastVehicle* vehicle) {
    return vehicle && vehicle->instance ? vehicle->instance->engine->rpm : 0.0f;
}

// The transmission counts gears from 0 and this getter from 1, which leaves 0 free to mean that
// there is no live vehicle. Reverse is not visible here; Vehicle_GetTransmissionFlag reports it.
u32 Vehicle_GetCurrentGear(const RaycastVehicle* vehicle) {
    return vehicle && vehicle->instance ? vehicle->instance->transmission->currentGear + 1 : 0;
}

u32 Vehicle_GetTransmissionFlag(const RaycastVehicle* vehicle) {
    return vehicle && vehicle->instance && vehicle->instance->transmission->reverse ? 1 : 0;
}

// A wheel that does not exist reads the same as one in the air: 0.
u32 Vehicle_GetWheelContactFlag(const RaycastVehicle* vehicle, u32 i) {
    const WheelRecord* wheel = Wheel(vehicle, i);
    return wheel && wheel->inContact ? 1 : 0;
}

// The point is copied whether or not the wheel is touching, so check Vehicle_GetWheelContactFlag
// first. For a missing wheel out is not written, so the caller should fill it beforehand.
void Vehicle_GetWheelContactPoint(const RaycastVehicle* vehicle, u32 i, f32 out[3]) {
    if (const WheelRecord* wheel = Wheel(vehicle, i)) Copy(out, wheel->contactPoint);
}

void Vehicle_GetWheelContactNormal(const RaycastVehicle* vehicle, u32 i, f32 out[3]) {
    if (const WheelRecord* wheel = Wheel(vehicle, i)) Copy(out, wheel->contactNormal);
}

f32 Vehicle_GetWheelContactValue(const RaycastVehicle* vehicle, u32 i) {
    const WheelRecord* wheel = Wheel(vehicle, i);
    return wheel ? wheel->skid : 0.0f;
}

// The position lists share one pattern: the count getter gives the limit, and an n at or beyond it
// returns null instead of reading past the list.
const f32* Vehicle_GetExhaustPosition(const RaycastVehicle* v, u32 n) { return v ? Entry(v->exhausts, v->numExhausts, n) : nullptr; }
u32 Vehicle_GetNumExhausts(const RaycastVehicle* v) { return v ? v->numExhausts : 0; }
const f32* Vehicle_GetEnginePosition(const RaycastVehicle* v, u32 n) { return v ? Entry(v->engines, v->numEngines, n) : nullptr; }
u32 Vehicle_GetNumEngines(const RaycastVehicle* v) { return v ? v->numEngines : 0; }
const f32* Vehicle_GetHeadLightPosition(const RaycastVehicle* v, u32 n) {
    return v ? Entry(v->headLights, v->numHeadLights, n) : nullptr;
}
u32 Vehicle_GetNumHeadLights(const RaycastVehicle* v) { return v ? v->numHeadLights : 0; }
const f32* Vehicle_GetTailLightPosition(const RaycastVehicle* v, u32 n) {
    return v ? Entry(v->tailLights, v->numTailLights, n) : nullptr;
}
u32 Vehicle_GetNumTailLights(const RaycastVehicle* v) { return v ? v->numTailLights : 0; }

// Each output is optional, but at and up are written only when both are given. The return value
// tells whether seat n exists, not whether anything was written.
u32 Vehicle_GetPassenger(const RaycastVehicle* v, u32 n, f32* position, f32* at, f32* up) {
    if (!v || n >= v->numPassengers) return 0;
    for (int c = 0; c < 3; ++c) {
        if (position) position[c] = v->passengerPositions[n][c];
        if (at && up) {
            at[c] = v->passengerAt[n][c];
            up[c] = v->passengerUp[n][c];
        }
    }
    return 1;
}

u32 Vehicle_GetNumPassengers(const RaycastVehicle* v) { return v ? v->numPassengers : 0; }
f32 Vehicle_GetSteerLeftSpeed(const RaycastVehicle* v) { return v ? v->steer.leftSpeed : 0; }
f32 Vehicle_GetSteerRightSpeed(const RaycastVehicle* v) { return v ? v->steer.rightSpeed : 0; }
f32 Vehicle_GetSteerDecay(const RaycastVehicle* v) { return v ? v->steer.decay : 0; }
f32 Vehicle_GetSteerAnalogSpeed(const RaycastVehicle* v) { return v ? v->steer.analogSpeed : 0; }
f32 Vehicle_GetSteerAnalogCutoffSpeed(const RaycastVehicle* v) { return v ? v->steer.analogCutoffSpeed : 0; }
f32 Vehicle_GetAccelerateSpeed(const RaycastVehicle* v) { return v ? v->steer.accelerateSpeed : 0; }
f32 Vehicle_GetBrakeSpeed(const RaycastVehicle* v) { return v ? v->steer.brakeSpeed : 0; }
f32 Vehicle_GetAccelerateBrakeDecay(const RaycastVehicle* v) { return v ? v->steer.accelerateBrakeDecay : 0; }
i32 Vehicle_GetDsMethod(const RaycastVehicle* v) { return v ? v->dsMethod : 0; }
f32 Vehicle_GetDsDeadZone(const RaycastVehicle* v) { return v ? v->dsDeadZone : 0; }
f32 Vehicle_GetDsSmoothing(const RaycastVehicle* v) { return v ? v->dsSmoothing : 0; }
f32 Vehicle_GetAbsoluteMaxSpeed(const RaycastVehicle* v) { return v ? v->absoluteMaxSpeed : 0; }
f32 Vehicle_GetMinimumRpm(const RaycastVehicle* v) { return v ? v->minimumRpm : 0; }
f32 Vehicle_GetOptimumRpm(const RaycastVehicle* v) { return v ? v->optimumRpm : 0; }
// Starts out equal to the engine's maximum rpm and differs only when the configuration sets its
// own display value.
f32 Vehicle_GetMaximumDisplayRpm(const RaycastVehicle* v) { return v ? v->maximumDisplayRpm : 0; }
// This is the configured angle. Vehicle_SetSteeringLimits changes the steering setup and not the
// record, so the value here stays the same after such a call.
f32 Vehicle_GetMaxSteeringAngle(const RaycastVehicle* v) { return v ? v->maxSteeringAngle : 0; }
f32 Vehicle_GetMaxSpeedFullSteeringAngle(const RaycastVehicle* v) { return v ? v->maxSpeedFullSteeringAngle : 0; }
f32 Vehicle_GetDamageNrvCutoff(const RaycastVehicle* v) { return v ? v->damageNrvCutoff : 0; }
f32 Vehicle_GetDamageNrvMultiplier(const RaycastVehicle* v) { return v ? v->damageNrvMultiplier : 0; }
f32 Vehicle_GetOtherVehicleNrvCutoff(const RaycastVehicle* v) { return v ? v->otherVehicleNrvCutoff : 0; }
f32 Vehicle_GetOtherVehicleCollisionDamage(const RaycastVehicle* v) { return v ? v->otherVehicleCollisionDamage : 0; }

// Succeeds only when the camera scene holds a camera 0. The returned scene still belongs to the
// vehicle, which releases it in Vehicle_Destroy. outFrame may be null and is written only on
// success.
LwsScene* Vehicle_FindCameraNode(const RaycastVehicle* vehicle, FrameNode** outFrame, f32* outFov) {
    if (!vehicle || !vehicle->cameraScene) return nullptr;
    FrameNode* camera = Scene_GetCamera(vehicle->cameraScene, 0, outFov);
    if (!camera) return nullptr;
    if (outFrame) *outFrame = camera;
    return vehicle->cameraScene;
}
