/*
 * Drives a built vehicle and finally takes it apart. Vehicle_SetInput runs the handbrake and the
 * starting push, then passes the driver's raw input to the instance's input component.
 * Vehicle_SetMode decides whether the vehicle's action is in the physics scene, and the stored
 * mode is what Vehicle_Destroy later uses to know if it must be taken out. Changes to friction and
 * steering limits are written to the kept setups and then applied to the live components.
 */
#include <cmath>

#include "engine/assets/meshload.h"
#include "engine/core/blockpool.h"
#include "engine/objects/framenode.h"
#include "engine/physics/physicsbody.h"
#include "engine/physics/physicsscene.h"
#include "engine/physics/physicsworld.h"
#include "engine/physics/vehicle.h"
#include "engine/scene/animinstance.h"
#include "engine/scene/scene.h"
#include "phvehicle/component/vehicleinputcomponent.h"
#include "phvehicle/component/vehiclesetups.h"
#include "phvehicle/component/vehiclesteering.h"
#include "phvehicle/component/vehiclewheels.h"
#include "phvehicle/vehicleaction.h"
#include "phvehicle/vehicleframework.h"
#include "phvehicle/vehicleinstance.h"

namespace {

constexpr f32 kHandbrakeStopSpeed = 0.25f;  // metres per second

// Changing the setup does not reach the running wheels by itself, so it is applied again as a
// whole. The instance must exist, and viscosity must hold one value per wheel.
void ApplyViscosity(RaycastVehicle* vehicle, const f32* viscosity) {
    VehicleWheelsSetup* setup = vehicle->setups.wheels;
    for (u32 i = 0; i < vehicle->numWheels; ++i) setup->viscosityFriction[static_cast<i32>(i)] = viscosity[i];
    vehicle->instance->wheels->applySetup(*setup);
}

bool AnyWheelOnGround(const RaycastVehicle* vehicle) {
    for (u32 i = 0; i < vehicle->numWheels; ++i)
        if (Vehicle_GetWheelContactFlag(vehicle, i)) return true;
    return false;
}

// The chassis and its wheels are pinned together. Wheel bodies are optional, so empty slots are
// skipped.
void SetPinned(RaycastVehicle* vehicle, bool pinned) {
    Physics_SetPinned(vehicle->chassisBody, pinned);
    for (u32 i = 0; i < vehicle->numWheels; ++i)
        if (vehicle->wheelBodies[i]) Physics_SetPinned(vehicle->wheelBodies[i], pinned);
}

}  // namespace

void Vehicle_SetInput(RaycastVehicle* vehicle, f32 steer, f32 pedal, bool handbrake, bool flag) {
    if (!vehicle || !vehicle->instance) return;
    if (handbrake) {
        // Below this speed the remaining motion is removed outright, so a braked kart comes to
        // rest instead of creeping.
        if (Physics_GetSpeed(vehicle->chassisBody) < kHandbrakeStopSpeed) Physics_ZeroVelocities(vehicle->chassisBody, 0);
        // handbrakeOn still holds the state of the previous call here, so the friction is switched
        // only at the moment the handbrake changes. Storing the new state any earlier would stop
        // the switch from happening.
        if (!vehicle->handbrakeOn) ApplyViscosity(vehicle, vehicle->wheelBrakeViscosity);
    } else {
        // A negative pedal at low speed, with at least one wheel touching, gives a push along the
        // root frame's forward axis. It is applied on every such call, so the total push depends
        // on how often this runs. With at = (0, 0, 1) and a strength of 50, the impulse is (0, 0,
        // 50).
        if (Vehicle_GetSpeedMph(vehicle) < vehicle->extraPushMaxSpeed && pedal < 0.0f && AnyWheelOnGround(vehicle)) {
            Vector3d at;
            Vector3d up;
            FrameNode_GetWorldAxes(vehicle->rootFrame, &at, &up);
            const f32 impulse[3] = {at.x * vehicle->extraPushStrength, at.y * vehicle->extraPushStrength,
                                    at.z * vehicle->extraPushStrength};
            Physics_ApplyImpulse(vehicle->chassisBody, impulse);
        }
        if (vehicle->handbrakeOn) ApplyViscosity(vehicle, vehicle->wheelViscosity);
    }
    vehicle->handbrakeOn = handbrake;
    // A kart that fell asleep standing wakes when its driver asks it to move.
    if ((pedal != 0.0f || steer != 0.0f) && !Physics_IsActive(vehicle->chassisBody))
        Physics_SetActive(vehicle->chassisBody, true);
    VehicleInputComponent* input = vehicle->instance->input;
    input->rawSteering = steer;
    input->rawPedal = pedal;
    input->rawHandbrake = handbrake;
    // The handbrake wins over the reverse button when both are held.
    input->rawReverseButton = !handbrake && flag;
}

void Vehicle_SetMode(PhysicsWorld* world, RaycastVehicle* vehicle, u32 mode) {
    // Asking for the current mode does nothing, so parking twice does not remove the action twice.
    if (!world || !vehicle || mode == vehicle->mode) return;
    if (mode == VEHICLE_MODE_PARKED) {
        // A parked vehicle is held in place by its pinned bodies, and its action no longer takes
        // part in the scene.
        world->scene->removeAction(vehicle->action, 0);
        SetPinned(vehicle, true);
    } else {
        world->scene->addAction(vehicle->action, 0);
        SetPinned(vehicle, false);
    }
    vehicle->mode = mode;
}

void Vehicle_SetSteeringLimits(RaycastVehicle* vehicle, f32 maxSteeringAngle, f32 maxSpeedFullSteeringAngle) {
    if (!vehicle || !vehicle->instance) return;
    VehicleSteeringSetup* setup = vehicle->setups.steering;
    // Zero means keep the current limit: (0.5, 0) changes only the angle. No unit is converted
    // here, so pass the values in the units the setup uses.
    if (maxSteeringAngle != 0.0f) setup->maxSteeringAngle = maxSteeringAngle;
    if (maxSpeedFullSteeringAngle != 0.0f) setup->maxSpeedFullSteeringAngle = maxSpeedFullSteeringAngle;
    vehicle->instance->steering->applySetup(*setup);
}

void Vehicle_UpdateIncidentalAnims(RaycastVehicle* vehicle, f32 dt) {
    if (!vehicle) return;
    for (u32 n = 0; n < vehicle->incidentalCount; ++n)
        if (vehicle->incidentalActive[n]) AnimInstance_Advance(vehicle->incidentalAnims[n], dt, 2);
}

void Vehicle_Destroy(PhysicsWorld* world, RaycastVehicle* vehicle) {
    if (!world || !vehicle) return;
    if (vehicle->action) {
        // Parking has already removed the action, so it is taken out only in the other modes, and
        // before the delete so that the scene keeps no dangling pointer.
        if (vehicle->mode != VEHICLE_MODE_PARKED) world->scene->removeAction(vehicle->action, 0);
        delete vehicle->action;
    }
    // Deleting a null pointer does nothing, so setups that were not created need no check.
    VehicleSetups& s = vehicle->setups;
    delete s.wheels;
    delete s.steering;
    delete s.transmission;
    delete s.brake;
    delete s.suspension;
    delete s.input;
    delete s.chassis;
    delete s.engine;
    delete s.aerodynamics;
    delete s.damper;
    delete s.raycast;
    delete s.framework;
    delete vehicle->framework;
    delete vehicle->instance;  // with its components
    delete vehicle->rays;
    // Goes through every slot and not just numWheels, so unused body slots must be null.
    for (u32 i = 0; i < VEHICLE_MAX_WHEELS; ++i) {
        if (vehicle->wheelBodies[i]) Physics_DestroyBody(world, vehicle->wheelBodies[i]);
        Mesh_Destroy(vehicle->wheelMeshes[i]);
        FrameNode_DestroyRef(&vehicle->wheelFrames[i]);
    }
    // Bound by reference so that Scene_Release is given the address of the stored pointer and not
    // of a copy.
    for (LwsScene*& model : vehicle->damageModels) Scene_Release(&model);
    FrameNode_DestroyRef(&vehicle->damageFrame);
    Scene_Release(&vehicle->cameraScene);
    for (u32 n = 0; n < vehicle->incidentalCount; ++n) AnimInstance_Release(vehicle->incidentalAnims[n]);
    // The record is returned to the world's pool, not deleted, and comes last because the steps
    // above still read from it.
    BlockPool_Free(Physics_GetVehiclePool(world), vehicle);
}
