#include "phvehicle/friction/axlefrictioncontext.h"

#include <algorithm>
#include <cmath>

#include "phdynamics/world/rigidbody.h"

namespace {

// Below this the axles count as not apart: the wheel base divides nothing.
constexpr f32 kMinimumWheelBase = 1e-6f;
// A locked axle's side friction is this fraction of the impulse that would
// stop the chassis mass.
constexpr f32 kLockedBrakeFactor = 0.03f;
// Below this contact speed a sliding axle leaves no skid.
constexpr f32 kSkidSpeed = 0.01f;

}  // namespace

void AxleFrictionContext::solve(const SolverStepInfo& stepInfo, AxleFrictionBlock& block) {
    step = &stepInfo;
    const AxleFrictionVehicleValues& vehicle = block.vehicle;
    RigidBody& chassis = *vehicle.chassisBody;
    const Vector4 centre = chassis.position;
    Matrix3 rotation;
    chassis.transform.getRotation(rotation);

    // Forward rows, their lever arms scaled by the pitch factor.
    for (int a = 0; a < AxleFrictionBlock::AXLES; ++a) {
        const AxleFrictionRecord& axle = block.axles[a];
        RowSet<1>& forward = axles[a].forward;
        forward.clear();
        forward.addRow(chassis, centre + (axle.contactPoint - centre) * vehicle.pitchFactorTorque,
                       axle.forwardDirection, 1.0f);
        forward.accumulate(&chassis, nullptr);
    }
    const f32 forwardVelocity0 = axles[0].forward.velocity[0];

    // The forward impulses of the last solve reach the chassis now.
    for (int a = 0; a < AxleFrictionBlock::AXLES; ++a)
        if (block.results[a].forwardImpulse != 0.0f)
            axles[a].forward.apply(&chassis, nullptr, &block.results[a].forwardImpulse);

    if (block.axles[0].suspensionForce + block.axles[1].suspensionForce != 0.0f)
        steeringKick(block, chassis, rotation, forwardVelocity0);

    for (AxleWork& work : axles) {
        work.forward.measureVelocity(&chassis, nullptr);
        work.forwardVelocity = work.forward.velocity[0];
    }
    holdImpulses(block);

    // Side rows at the true contact points, coupled through K.
    side.clear();
    for (int a = 0; a < AxleFrictionBlock::AXLES; ++a) {
        const AxleFrictionRecord& axle = block.axles[a];
        axles[a].lever = rotation.transformTransposed(axle.contactPoint - centre);
        side.addRow(chassis, axle.contactPoint, axle.sideDirection, 1.0f);
    }
    side.accumulate(&chassis, nullptr);
    f32 proposed[2] = {0.0f, 0.0f};
    // A chassis that cannot move (singular K) gets no side friction.
    if (side.invertMassMatrix()) {
        f32 inverseTimesVelocity[2];
        for (int r = 0; r < 2; ++r)
            inverseTimesVelocity[r] = side.inverse[r * 2] * side.velocity[0] + side.inverse[r * 2 + 1] * side.velocity[1];
        proposed[0] = -inverseTimesVelocity[0];
        proposed[1] = -inverseTimesVelocity[1];
    }
    for (int a = 0; a < AxleFrictionBlock::AXLES; ++a) axles[a].sideVelocity = side.velocity[a];

    const int forwardAxis = vehicle.forwardAxis;
    block.wheelBase = axles[0].lever[forwardAxis] - axles[1].lever[forwardAxis];

    // Loads: measured, or blended with the static split by the equaliser.
    const f32 n0 = block.axles[0].suspensionForce, n1 = block.axles[1].suspensionForce;
    const f32 e = vehicle.frictionEqualiser;
    axles[0].normalLoad = n0;
    axles[1].normalLoad = n1;
    if (e != 0.0f && std::fabs(block.wheelBase) >= kMinimumWheelBase) {
        const f32 share = (n0 + n1) / block.wheelBase;
        axles[0].normalLoad = (1.0f - e) * n0 - e * axles[1].lever[forwardAxis] * share;
        axles[1].normalLoad = (1.0f - e) * n1 + e * axles[0].lever[forwardAxis] * share;
    }

    const bool clamped0 = clampToFrictionCircle(block, 0, proposed[0]);
    const bool clamped1 = clampToFrictionCircle(block, 1, proposed[1]);
    // When a circle clamped, the axles are solved once more one after the
    // other, so that one takes up what the other cannot.
    if (clamped0 || clamped1) {
        const int j = clamped1 ? 1 : 0, k = 1 - j;
        const f32 kjj = side.massMatrix[j * 2 + j], kkk = side.massMatrix[k * 2 + k];
        if (kjj != 0.0f && kkk != 0.0f) {
            clampToFrictionCircle(block, j, -axles[j].sideVelocity / kjj);
            axles[k].sideVelocity += side.massMatrix[k * 2 + j] * axles[j].sideImpulse;
            clampToFrictionCircle(block, k, -axles[k].sideVelocity / kkk);
        }
    }

    // What holds an axle acts at once, as the side friction does: a step
    // late it let a kart held on a slope creep down it by what gravity gave
    // it in one step, every step. The drive's push lands at the start of the
    // next solve.
    for (int a = 0; a < AxleFrictionBlock::AXLES; ++a) {
        AxleWork& work = axles[a];
        const f32 held = work.holdImpulse * work.holdShare;
        if (held != 0.0f) work.forward.apply(&chassis, nullptr, &held);
        block.results[a].forwardImpulse = work.forwardImpulse - held;
    }
    for (int a = 0; a < AxleFrictionBlock::AXLES; ++a) {
        const AxleFrictionRecord& axle = block.axles[a];
        AxleWork& work = axles[a];
        AxleFrictionResult& result = block.results[a];
        if (axle.braked && work.clamped && !axle.locked) {
            work.forward.measureVelocity(&chassis, nullptr);
            holdBrakedWheel(axle, work, result.slipVelocity, work.forwardVelocity, work.forward.velocity[0]);
        }
        result.skid = work.skid;
        // A missing axle has no wheel mass and keeps its slip.
        if (axle.wheelMass > 0.0f) result.slipVelocity += work.slipChange / axle.wheelMass;
    }
    applySideImpulses(block, chassis, rotation);
}

void AxleFrictionContext::holdImpulses(const AxleFrictionBlock& block) {
    // A brake or the engine's drag slows the wheels whichever way they roll
    // and holds them at rest; it never drives them. Pushed along one fixed
    // way (against the last spin, taken as forwards at rest), it drove a kart
    // braked at a crawl on, and shoved one at rest to and fro. The axles
    // share the stop by their hold torque, after the drive and the wheels'
    // slip have pushed.
    const f32 dt = step->dt;
    f32 push = 0.0f, hold = 0.0f;
    for (int a = 0; a < AxleFrictionBlock::AXLES; ++a) {
        const AxleFrictionRecord& axle = block.axles[a];
        if (axle.locked) continue;
        push += dt * axle.driveTorque + axle.wheelMass * block.results[a].slipVelocity;
        hold += axle.holdTorque;
    }
    for (int a = 0; a < AxleFrictionBlock::AXLES; ++a) {
        const AxleFrictionRecord& axle = block.axles[a];
        AxleWork& work = axles[a];
        work.holdImpulse = 0.0f;
        const f32 k = work.forward.massMatrix[0];
        if (axle.locked || !(axle.holdTorque > 0.0f) || !(k > 0.0f)) continue;
        const f32 rolling = work.forwardVelocity + k * push;
        const f32 stop = std::fabs(rolling) / k * (axle.holdTorque / hold);
        work.holdImpulse = std::copysign(std::fmin(dt * axle.holdTorque, stop), -rolling);
    }
}

void AxleFrictionContext::steeringKick(AxleFrictionBlock& block, RigidBody& chassis, const Matrix3& rotation,
                                       f32 forwardVelocity0) {
    const AxleFrictionVehicleValues& vehicle = block.vehicle;
    const f32 term = vehicle.steeringAngle * vehicle.extraAngularImpulseFactor;
    const f32 change = term - block.lastSteeringTerm;
    block.lastSteeringTerm = term;
    f32 delta = step->dt * vehicle.steeringInput * vehicle.extraTorqueFactor;
    if (std::fabs(block.wheelBase) >= kMinimumWheelBase) delta += change * forwardVelocity0 / block.wheelBase;
    if (delta == 0.0f) return;
    // An angular-only row about the chassis's up axis.
    RowSet<1> yaw;
    yaw.clear();
    ConstraintRow row;
    row.angular = rotation.col[vehicle.upAxis];
    yaw.a.rows[yaw.a.count++] = row;
    yaw.rowCount = 1;
    yaw.accumulate(&chassis, nullptr);
    const f32 w = yaw.massMatrix[0];
    if (w == 0.0f) return;
    const f32 impulse = delta / w;
    yaw.apply(&chassis, nullptr, &impulse);
}

void AxleFrictionContext::applySideImpulses(AxleFrictionBlock& block, RigidBody& chassis, const Matrix3& rotation) {
    const AxleFrictionVehicleValues& vehicle = block.vehicle;
    RowSet<2> scaled;
    scaled.clear();
    for (int a = 0; a < AxleFrictionBlock::AXLES; ++a) {
        Vector4 lever = axles[a].lever;
        lever[vehicle.upAxis] *= vehicle.rollFactorTorque;
        lever[vehicle.forwardAxis] *= vehicle.yawFactorTorque;
        lever[vehicle.sideAxis] *= vehicle.pitchFactorTorque;
        scaled.addRow(chassis, chassis.position + rotation.transform(lever), block.axles[a].sideDirection, 1.0f);
    }
    scaled.accumulate(&chassis, nullptr);
    const f32 impulses[2] = {axles[0].sideImpulse, axles[1].sideImpulse};
    scaled.apply(&chassis, nullptr, impulses);
}

void AxleFrictionContext::holdBrakedWheel(const AxleFrictionRecord& axle, AxleWork& work, f32 slip, f32 uf,
                                          f32 ufAfter) {
    // The brake's impulse beyond what the tyre passes to the ground slows
    // the wheel, but a brake only ever brings a wheel to rest, it cannot
    // turn it the other way nor speed it up: the wheel's rolling speed
    // (ground speed + slip) ends between where it was and zero. Stored as
    // slip, the overshoot swung the wheel from forwards to backwards step
    // after step, and when the brake let go the wheel handed that spin back
    // to the chassis: a kart braked to a crawl and left alone was thrown
    // backwards and crept on for metres. The ground speed the wheel ends
    // against is the one after this step's hold.
    if (!(axle.wheelMass > 0.0f)) return;
    const f32 before = uf + slip;
    const f32 after = ufAfter + slip + work.slipChange / axle.wheelMass;
    const f32 held = std::clamp(after, std::fmin(before, 0.0f), std::fmax(before, 0.0f));
    if (held != after) work.slipChange = (held - ufAfter - slip) * axle.wheelMass;
}

bool AxleFrictionContext::clampToFrictionCircle(AxleFrictionBlock& block, int a, f32 proposedSideImpulse) {
    const AxleFrictionRecord& axle = block.axles[a];
    AxleWork& work = axles[a];
    AxleFrictionResult& result = block.results[a];
    const f32 dt = step->dt, invDt = step->invDt;
    const f32 uf = work.forwardVelocity, us = work.sideVelocity;

    if (!axle.locked) {
        const f32 slip = result.slipVelocity;
        work.slipChange = -axle.wheelMass * slip;
        work.forwardImpulse = dt * axle.driveTorque + axle.wheelMass * slip + work.holdImpulse;
        work.holdShare = 1.0f;
        work.clamped = false;
        work.sideImpulse = proposedSideImpulse;
        const f32 sliding = std::sqrt(slip * slip + us * us);
        const f32 contact = std::sqrt(uf * uf + us * us);
        const f32 limit = (sliding * axle.viscosityFriction + axle.friction) * dt * work.normalLoad;
        const f32 asked = work.forwardImpulse * work.forwardImpulse + work.sideImpulse * work.sideImpulse;
        if (asked <= limit * limit) {
            result.sideForce = work.sideImpulse * invDt;
            work.skid = 0.0f;
            return false;
        }
        const f32 r = limit / std::sqrt(asked);
        work.slipChange += (1.0f - r) * work.forwardImpulse;
        work.skid = contact > kSkidSpeed ? sliding / contact * limit : 0.0f;
        work.forwardImpulse *= r;
        work.sideImpulse *= r;
        work.holdShare = r;
        work.clamped = true;
        result.sideForce = work.sideImpulse * invDt;
        return true;
    }

    // A locked axle brakes in both directions and does not turn. The
    // documented rule brakes it along its rolling direction as across it,
    // with 0.03 / dt of the chassis mass times its speed, in the next solve;
    // here it is given the impulse that stops it along its rolling direction
    // (within the friction circle), at once, as a rolling axle's hold is: a
    // step late and short of stopping, it let a kart on the handbrake creep
    // down a 1 degree slope 8 cm in 6 s and a 15 degree one 18 cm. Two
    // locked axles share the stop.
    const f32 b = block.vehicle.chassisBody->mass * invDt * kLockedBrakeFactor;
    const f32 k = work.forward.massMatrix[0];
    const f32 share = block.axles[0].locked && block.axles[1].locked ? 0.5f : 1.0f;
    work.forwardImpulse = k > 0.0f ? -uf / k * share : 0.0f;
    work.sideImpulse = -b * us;
    const f32 speed = std::sqrt(uf * uf + us * us);
    const f32 limit = (speed * axle.viscosityFriction + axle.friction) * dt * work.normalLoad;
    const f32 asked = work.forwardImpulse * work.forwardImpulse + work.sideImpulse * work.sideImpulse;
    work.skid = 0.0f;
    if (asked > limit * limit) {
        const f32 r = limit / std::sqrt(asked);
        work.skid = speed > kSkidSpeed ? limit : 0.0f;
        work.forwardImpulse *= r;
        work.sideImpulse *= r;
    }
    result.sideForce = work.sideImpulse * invDt;
    work.holdImpulse = work.forwardImpulse;
    work.holdShare = 1.0f;
    work.slipChange = 0.0f;
    result.slipVelocity = -uf;
    return true;
}
