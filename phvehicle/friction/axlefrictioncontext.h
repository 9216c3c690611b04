#pragma once
// The working record of one axle-friction solve, on the solver's stack.
#include "base/types.h"
#include "phbase/math/matrix3.h"
#include "phbase/math/vector4.h"
#include "phdynamics/constraint/constraintrows.h"
#include "phdynamics/constraint/solverstepinfo.h"
#include "phvehicle/friction/axlefrictionsolver.h"

class AxleFrictionContext {
public:
    struct AxleWork {
        // The chassis row along the axle's rolling direction.
        RowSet<1> forward;
        // The contact point's lever arm in chassis axes.
        Vector4 lever;
        f32 forwardVelocity = 0.0f;
        f32 sideVelocity = 0.0f;
        f32 normalLoad = 0.0f;
        // Forward and side impulses.
        f32 forwardImpulse = 0.0f;
        f32 sideImpulse = 0.0f;
        f32 slipChange = 0.0f;
        f32 skid = 0.0f;
        // The push of the brakes and the engine's drag, against the way the
        // axle rolls and at most what stops it.
        f32 holdImpulse = 0.0f;
        // The part of it the friction circle let through.
        f32 holdShare = 0.0f;
        // The friction circle clamped the rolling axle.
        bool clamped = false;
    };

    void solve(const SolverStepInfo& step, AxleFrictionBlock& block);
    // Limits the axle's impulses to its friction circle; true when it
    // clamped (a locked axle always answers true).
    bool clampToFrictionCircle(AxleFrictionBlock& block, int axle, f32 proposedSideImpulse);
    // Keeps a braked axle's wheels from being braked past standstill; uf and
    // ufAfter are the axle's ground speed before and after the step.
    static void holdBrakedWheel(const AxleFrictionRecord& axle, AxleWork& work, f32 slip, f32 uf, f32 ufAfter);

    AxleWork axles[AxleFrictionBlock::AXLES];
    // One row per axle along its side direction; K is their coupled
    // effective mass.
    RowSet<2> side;
    const SolverStepInfo* step = nullptr;

private:
    void holdImpulses(const AxleFrictionBlock& block);
    void steeringKick(AxleFrictionBlock& block, RigidBody& chassis, const Matrix3& rotation, f32 forwardVelocity0);
    void applySideImpulses(AxleFrictionBlock& block, RigidBody& chassis, const Matrix3& rotation);
};
