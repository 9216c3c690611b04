/*
 * Runs one vehicle step in a fixed order: read the chassis and cast the wheel rays, update the
 * components, apply forces and friction, then move the display wheels. The components run between
 * the two halves because the friction pass reads the suspension forces, steering angles and
 * torques they hold. Slip velocity closes the loop: the friction pass stores it in the wheel
 * records, and the next step's updateBodies turns it into wheel spin. Forces change the chassis
 * body's velocities directly, while the chassis component holds a copy taken at the start of the
 * step.
 */
#include "phvehicle/vehicleinstance.h"

#include <cmath>

#include "phbase/debugutil/timerscope.h"
#include "phbase/math/quaternion.h"
#include "phdynamics/world/bodyimpulse.h"
#include "phdynamics/world/rigidbody.h"
#include "phvehicle/component/vehicleaerodynamics.h"
#include "phvehicle/component/vehiclebrake.h"
#include "phvehicle/component/vehiclechassis.h"
#include "phvehicle/component/vehicleengine.h"
#include "phvehicle/component/vehicleinputcomponent.h"
#include "phvehicle/component/vehiclesteering.h"
#include "phvehicle/component/vehiclesuspension.h"
#include "phvehicle/component/vehicletransmission.h"
#include "phvehicle/component/vehiclewheels.h"

namespace {

// A wheel that touches nothing still weighs this much in its axle's means,
// so an axle in the air never divides by zero.
constexpr f32 kAirborneWeight = 0.01f;
// Below this lean of the ground normal toward the ray the contact point
// does not move with the chassis.
constexpr f32 kGrazingCosine = 0.1f;

// The axis must have length 1, or the result is no longer a unit quaternion. Half angles are the
// quaternion form: a turn of 180 degrees about y gives a cosine part of 0 and y = 1.
Quaternion rotationAbout(const Vector4& axis, f32 angle) {
    const f32 s = std::sin(0.5f * angle);
    return Quaternion(std::cos(0.5f * angle), axis.x * s, axis.y * s, axis.z * s);
}

Vector4 normalizedOrZero(const Vector4& v) {
    const f32 len = length(v);
    // A zero vector is returned as it is instead of being divided by 0. It can arise when a
    // contact normal lies along the axle, or when the wheels' directions cancel out.
    return len == 0.0f ? v : v * (1.0f / len);
}

// The index (0, 1 or 2) of the axis a unit axis vector lies along.
i32 axisIndex(const Vector4& v) {
    // The sign does not matter: (0, 0, -1) gives 2. An all-zero vector falls through to 0.
    for (i32 k = 0; k < 3; ++k)
        if (v[k] != 0.0f) return k;
    return 0;
}

}  // namespace

VehicleInstance* VehicleInstance::create(const VehicleRaycastSetup& setup) {
    // checkSetup answers with a reason when it rejects, so a non-null result means no vehicle is
    // made.
    if (checkSetup(setup)) return nullptr;
    return phNew<VehicleInstance>(MEMCLASS_VEHICLE, setup);
}

// The friction solver is sized through setup.wheels in the initializer list, before the body runs,
// so a setup without wheels would already fail there.
VehicleInstance::VehicleInstance(const VehicleRaycastSetup& setup)
    : wheels(setup.wheels),
      chassis(setup.chassis),
      input(setup.input),
      steering(setup.steering),
      engine(setup.engine),
      transmission(setup.transmission),
      brake(setup.brake),
      suspension(setup.suspension),
      aerodynamics(setup.aerodynamics),
      raycastHandler(setup.raycastHandler),
      frictionSolver(static_cast<u32>(setup.wheels->axleCount)),
      chassisBody(setup.chassisBody) {
    for (VehicleComponent* c : components()) c->owner = this;
    for (u32 i = 0; i < setup.extraCount; ++i) extras.pushBack(setup.extras[i]);
    // The queries are made in wheel order, and m_rays[i] stays the ray of wheel i for the life of
    // the instance.
    for (i32 i = 0; i < wheels->wheelCount; ++i) m_rays.pushBack(phNew<VehicleRayQuery>(MEMCLASS_COLLISION));
    // The documented rule activates the chassis once here, and the world may
    // put it to sleep like any still body. Here the vehicle holds its chassis
    // awake for as long as it lives: a chassis put to sleep would keep the
    // velocity its wheels last gave it and hop when woken.
    chassisBody->keepAwake(true);
    setupAxes(setup);
}

VehicleInstance::~VehicleInstance() {
    // The body is not deleted here, only released from being kept awake, so it must still exist
    // when the vehicle goes.
    chassisBody->keepAwake(false);
    for (VehicleRayQuery* ray : m_rays) delete ray;
    for (VehicleExtraComponent* extra : extras) delete extra;
    for (VehicleComponent* c : components()) delete c;
}

std::array<VehicleComponent*, 9> VehicleInstance::components() const {
    return {chassis, wheels, input, steering, engine, transmission, brake, suspension, aerodynamics};
}

void VehicleInstance::setupAxes(const VehicleRaycastSetup& setup) {
    frictionSolver.upAxis = axisIndex(chassis->upAxis);
    frictionSolver.forwardAxis = axisIndex(chassis->forwardAxis);
    frictionSolver.sideAxis = axisIndex(chassis->sideAxis);
    frictionSolver.pitchFactorTorque = setup.pitchFactorTorque;
    frictionSolver.rollFactorTorque = setup.rollFactorTorque;
    frictionSolver.yawFactorTorque = setup.yawFactorTorque;
    frictionSolver.frictionEqualiser = setup.frictionEqualiser;
    frictionSolver.extraAngularImpulseFactor = setup.extraAngularImpulseFactor;
    frictionSolver.extraTorqueFactor = setup.extraTorqueFactor;

    const f32 mass = chassis->mass;
    chassisBody->setMass(mass);
    f32 diagonal[3];
    // Puts each inertia factor on the body axis it belongs to; the absolute value lets an axis
    // point the negative way. With side x, up y and forward z, a mass of 1500 and factors yaw 1.2,
    // roll 0.5 and pitch 1, the diagonal is (1500, 1800, 750).
    for (int k = 0; k < 3; ++k)
        diagonal[k] = mass * (setup.yawInertia * std::fabs(chassis->upAxis[k]) +
                              setup.rollInertia * std::fabs(chassis->forwardAxis[k]) +
                              setup.pitchInertia * std::fabs(chassis->sideAxis[k]));
    Matrix3 inertia;
    inertia.setDiagonal(diagonal[0], diagonal[1], diagonal[2]);
    chassisBody->setInertiaTensorFullInverse(inertia);
    frictionSolverEnabled = true;
}

void VehicleInstance::step(SplitReal stepTime, f32 stepDt) {
    time = stepTime;
    dt = stepDt;
    // stepDt must be above 0; VehicleAction checks that before it calls.
    invDt = 1.0f / stepDt;
    {
        static Monitor* s_timer = nullptr;
        TimerScope timer("Actions/Vehicle/UpdateBodies", &s_timer);
        updateBodies();
    }
    {
        static Monitor* s_timer = nullptr;
        TimerScope timer("Actions/Vehicle/Components", &s_timer);
        for (VehicleComponent* c : components()) c->update();
    }
    {
        static Monitor* s_timer = nullptr;
        TimerScope timer("Actions/Vehicle/Friction", &s_timer);
        applyFriction();
    }
    static Monitor* s_wheels = nullptr;
    TimerScope timer("Actions/Vehicle/Wheels", &s_wheels);
    wheels->updateWheelBodies();
}

void VehicleInstance::updateBodies() {
    // Impulses applied later in the step go to the body, so they show in this copy only at the
    // next step.
    chassis->transform = chassisBody->transform;
    chassis->linearVelocity = chassisBody->linearVelocity;
    chassis->angularVelocity = chassisBody->angularVelocity;
    chassis->mass = chassisBody->mass;

    m_collector.clear();
    for (i32 i = 0; i < wheels->wheelCount; ++i) {
        // The ray runs from the hard point over the rest length plus the wheel radius, so it ends
        // where the tyre's underside is with the suspension at rest length. A rest length of 0.3
        // and a radius of 0.35 give 0.65 along a unit direction.
        const Vector4 localStart = suspension->hardPoint[i];
        const Vector4 localEnd =
            localStart + suspension->direction[i] * (suspension->restLength[i] + wheels->radius[i]);
        Vector4 start, end;
        chassis->transform.transformPoint(start, localStart);
        chassis->transform.transformPoint(end, localEnd);
        m_rays[i]->reset(start, end);
        m_collector.add(m_rays[i]);
    }
    m_collector.prune();
    if (raycastHandler) raycastHandler->castRays(m_collector);

    for (i32 i = 0; i < wheels->wheelCount; ++i) placeWheel(i, *m_rays[i]);

    // Read after the rays but from the copied chassis state, so all wheels of the step share one
    // ground speed.
    const f32 forwardSpeed = chassis->forwardSpeed();
    for (i32 i = 0; i < wheels->wheelCount; ++i) {
        WheelRecord& wheel = wheels->records[i];
        if (brake->locked[i]) {
            // A locked wheel keeps the angle it stopped at.
            wheel.spinRate = 0.0f;
        } else {
            // Slip is surface speed less ground speed, so adding the ground speed gives back the
            // surface speed. At 10 forward with a slip of 0.5 and a radius of 0.35, the wheel
            // spins at 30 radians per second. The slip used is the one the previous step's
            // friction pass left.
            wheel.spinRate = (forwardSpeed + wheel.slipVelocity) / wheels->radius[i];
            wheel.spinAngle += wheel.spinRate * dt;
        }
    }
    m_collector.clear();
}

void VehicleInstance::placeWheel(i32 i, const VehicleRayQuery& ray) {
    WheelRecord& wheel = wheels->records[i];
    const Vector4& s = ray.segment.start;
    const Vector4& u = ray.segment.direction;
    const f32 r = wheels->radius[i];
    wheel.inContact = ray.hit;
    if (!ray.hit) {
        wheel.transform.setTranslation(s + u * (ray.segment.length - r));
        wheel.contactPoint = ray.segment.end;
        wheel.contactPointVelocity = chassis->linearVelocity;
        wheel.contactNormal = -u;
        wheel.surfaceFriction = 0.0f;
        return;
    }
    // The centre sits one radius back from the hit: a hit at 0.55 with a radius of 0.35 puts it
    // 0.2 from the hard point.
    const Vector4 centre = s + u * (ray.hitDistance - r);
    wheel.contactPoint = s + u * ray.hitDistance;
    wheel.transform.setTranslation(centre);
    wheel.surfaceFriction = ray.hitFriction;
    // The normal is turned to face against the ray, so a surface hit from behind still pushes the
    // chassis the right way and the cosine below is not positive.
    wheel.contactNormal = dot(ray.hitNormal, u) < 0.0f ? ray.hitNormal : -ray.hitNormal;
    // Where the chassis point at the ray's start would be a second from now,
    // slid along the ray onto the ground plane through the wheel centre.
    const f32 cosine = dot(u, wheel.contactNormal);
    // The slide along the ray is divided by this cosine. Near 0 it would grow without bound, so a
    // surface almost parallel to the ray gets a velocity of zero instead.
    if (std::fabs(cosine) <= kGrazingCosine) {
        wheel.contactPointVelocity = kZeroVector;
        return;
    }
    const Vector4 velocity =
        chassis->linearVelocity + cross(chassis->angularVelocity, s - chassis->transform.getTranslation());
    const Vector4 p = s + velocity;
    // With a ray straight down onto flat ground, a chassis velocity of (5, -2, 0) comes out as (5,
    // 0, 0): sliding back onto the plane removes the vertical part.
    const f32 t = dot(wheel.contactNormal, centre - p) / cosine;
    wheel.contactPointVelocity = p + u * t - centre;
}

// Works in four stages: aerodynamics, one pass over the wheels that pushes the chassis and sums
// the axle records, averaging of those sums, and the solve with its results copied back to the
// wheels. The suspension pushes come before the solve, so friction works on the velocities they
// leave.
void VehicleInstance::applyFriction() {
    RigidBody& body = *chassisBody;
    const Quaternion chassisRotation = body.rotation;
    // The wheel loop only adds to the records, so the previous step's sums must be cleared first.
    for (u32 a = 0; a < frictionSolver.axleCount; ++a) frictionSolver.records[a] = AxleFrictionRecord();

    body.linearVelocity += aerodynamics->force * (dt * body.inverseMass);
    body.angularVelocity += body.inverseInertiaWorld.transform(aerodynamics->torque * dt);

    for (i32 i = 0; i < wheels->wheelCount; ++i) {
        WheelRecord& wheel = wheels->records[i];
        AxleFrictionRecord& axle = frictionSolver.records[wheels->axle[i]];
        const Quaternion steer = rotationAbout(suspension->direction[i], steering->wheelAngle[i]);
        const Quaternion spin = rotationAbout(chassis->sideAxis, -wheel.spinAngle);
        const Quaternion orientation = Quaternion::product(Quaternion::product(chassisRotation, steer), spin);
        wheel.transform.setRotation(orientation);
        // The spin turns about the side axis itself and leaves that axis where it is, so only
        // steering and the chassis rotation move the axle direction.
        const Vector4 axleDirection = orientation.rotate(chassis->sideAxis);

        const f32 f = wheel.inContact ? suspension->force[i] : 0.0f;
        if (wheel.inContact && isMovable(body)) {
            Vector4 hardPoint;
            chassis->transform.transformPoint(hardPoint, suspension->hardPoint[i]);
            // The push follows the ground normal but acts at the hard point, so its lever arm does
            // not depend on how far the suspension is compressed.
            applyImpulseAt(body, wheel.contactNormal * (f * dt), hardPoint);
        }
        const Vector4 rolling = normalizedOrZero(cross(wheel.contactNormal, axleDirection));
        const f32 weight = f + kAirborneWeight;
        axle.contactPoint += wheel.contactPoint * weight;
        // Crossing back with the normal gives the axle direction without its part along the
        // normal, so the side direction lies in the ground plane even when the chassis leans.
        axle.sideDirection += cross(rolling, wheel.contactNormal);
        axle.forwardDirection += rolling;
        axle.friction += weight * wheels->friction[i] * wheel.surfaceFriction;
        axle.viscosityFriction += weight * wheels->viscosityFriction[i];
        axle.suspensionForce += f;
        axle.driveTorque += transmission->driveTorque[i] / wheels->radius[i];
        // Brake torque counts by size, whatever its sign, because holding only opposes motion.
        // Dividing by the radius turns torque into force at the tyre.
        axle.holdTorque += (std::fabs(brake->torque[i]) + transmission->dragTorque[i]) / wheels->radius[i];
        axle.wheelMass += wheel.mass;
        // One locked wheel locks the whole axle, as the solver sees axles and not wheels.
        axle.locked = axle.locked || brake->locked[i];
        axle.braked = axle.braked || brake->torque[i] != 0.0f;
    }
    for (u32 a = 0; a < frictionSolver.axleCount; ++a) {
        AxleFrictionRecord& axle = frictionSolver.records[a];
        // The directions were summed without weights, so they only need their length restored,
        // while the values below are divided by the total weight.
        axle.sideDirection = normalizedOrZero(axle.sideDirection);
        axle.forwardDirection = normalizedOrZero(axle.forwardDirection);
        // The divisor equals the sum of the weights added above. Two wheels carrying 3000 and 1000
        // with friction products of 1.0 and 0.6 average to about 0.9. With both in the air the
        // weights are 0.01 each, the scale is 50, and the contact point is the plain mean of the
        // two ray ends.
        const f32 scale = 1.0f / (static_cast<f32>(wheels->wheelsPerAxle[a]) * kAirborneWeight + axle.suspensionForce);
        axle.contactPoint *= scale;
        axle.friction *= scale;
        axle.viscosityFriction *= scale;
    }

    frictionSolver.steeringAngle = steering->currentAngle;
    frictionSolver.steeringInput = input->steering;
    frictionSolver.chassisBody = chassisBody;
    frictionSolver.groundBody = nullptr;
    // The extras run once the axle records and solver inputs are complete and before the solve, so
    // what they change on either still counts in this step.
    for (VehicleExtraComponent* extra : extras) extra->update(*this);
    // When the solver is switched off, the loop below reads the results of the last solve again,
    // and the slip no longer fades.
    if (frictionSolverEnabled) frictionSolver.solve(dt);

    for (i32 i = 0; i < wheels->wheelCount; ++i) {
        WheelRecord& wheel = wheels->records[i];
        const u32 a = static_cast<u32>(wheels->axle[i]);
        wheel.skid = wheel.inContact ? frictionSolver.getResult1(a) : 0.0f;
        wheel.sideForce = wheel.inContact ? frictionSolver.getResult2(a) : 0.0f;
        // Unlike skid and side force, slip is also handed to a wheel in the air, so its spin does
        // not drop to the plain rolling speed the moment it leaves the ground. Wheels on one axle
        // share the same value.
        wheel.slipVelocity = frictionSolver.getResult0(a);
    }
}
