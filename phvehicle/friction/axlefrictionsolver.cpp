/*
 * Copies the vehicle's axle records and settings into one block, fades the slip carried from the
 * last solve, and hands the block to a context that lives on the stack for a single solve. The
 * records are input that the vehicle refills before each solve, while the block's results persist
 * and are what the getters read.
 */
#include "phvehicle/friction/axlefrictionsolver.h"

#include <new>

#include "phbase/memory/physicsmemory.h"
#include "phdynamics/constraint/solverstepinfo.h"
#include "phvehicle/friction/axlefrictioncontext.h"

AxleFrictionSolver::AxleFrictionSolver(u32 count) : axleCount(count) {
    if (axleCount > 0) {
        records = static_cast<AxleFrictionRecord*>(
            PhysicsMemory::allocate(sizeof(AxleFrictionRecord) * axleCount, MEMCLASS_ACTION));
        for (u32 i = 0; i < axleCount; ++i) ::new (&records[i]) AxleFrictionRecord();
    }
    // Made even for zero axles, so result() limits an index by AXLES and not by axleCount.
    block = ::new (PhysicsMemory::allocate(sizeof(AxleFrictionBlock), MEMCLASS_ACTION)) AxleFrictionBlock();
}

AxleFrictionSolver::~AxleFrictionSolver() {
    PhysicsMemory::deallocateSized(block, sizeof(AxleFrictionBlock), MEMCLASS_ACTION);
    // axleCount sizes the block handed back here, so it must still hold the value the records were
    // allocated with.
    if (records) PhysicsMemory::deallocateSized(records, sizeof(AxleFrictionRecord) * axleCount, MEMCLASS_ACTION);
}

const AxleFrictionResult* AxleFrictionSolver::result(u32 axle) const {
    return block && axle < static_cast<u32>(AxleFrictionBlock::AXLES) ? &block->results[axle] : nullptr;
}

f32 AxleFrictionSolver::getResult0(u32 axle) const { return result(axle) ? result(axle)->slipVelocity : 0.0f; }
f32 AxleFrictionSolver::getResult1(u32 axle) const { return result(axle) ? result(axle)->skid : 0.0f; }
f32 AxleFrictionSolver::getResult2(u32 axle) const { return result(axle) ? result(axle)->sideForce : 0.0f; }

void AxleFrictionSolver::solve(f32 dt) {
    // Written as a negation so that a NaN dt is turned away along with zero and negative ones.
    if (!block || !chassisBody || !(dt > 0.0f)) return;
    // At most the block's two records; a missing one stays empty.
    for (u32 a = 0; a < static_cast<u32>(AxleFrictionBlock::AXLES); ++a)
        block->axles[a] = a < axleCount ? records[a] : AxleFrictionRecord();
    // Filled by position: the order here must follow the struct's declaration, or neighbours of
    // the same type would swap without an error.
    block->vehicle = {chassisBody,       groundBody,        upAxis,        forwardAxis,     sideAxis,
                      pitchFactorTorque, rollFactorTorque,  yawFactorTorque, frictionEqualiser,
                      extraAngularImpulseFactor, steeringAngle, extraTorqueFactor, steeringInput};

    // Old slip fades in proportion to the step: dt = 0.05 keeps 0.9 of it. From dt = 0.4 upward
    // the floor of 0.2 holds, and without it a dt above 0.5 would turn the slip's sign around.
    f32 decay = 1.0f - 2.0f * dt;
    if (decay < 0.2f) decay = 0.2f;
    for (AxleFrictionResult& r : block->results) r.slipVelocity *= decay;

    SolverStepInfo step;
    step.dt = dt;
    step.invDt = 1.0f / dt;
    step.startTime = 0.0f;
    step.endTime = dt;
    AxleFrictionContext context;
    context.solve(step, *block);
}
