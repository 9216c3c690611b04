#pragma once
// Solver-side constraints. Each step the solver asks every constraint to set
// up its rows into its block of the solver's shared buffer (which applies
// the first impulse), then to solve again from that block, pass after pass.
#include "base/types.h"
#include "phbase/object/physicsroot.h"
#include "phdynamics/constraint/solverstepinfo.h"

class ConstraintSolver;
class RigidBody;

// The per-step data of a constraint takes its structure's size rounded up to
// 16 bytes, so that every block in the shared buffer starts 16-byte aligned.
constexpr i32 constraintDataSize(size_t structSize) { return static_cast<i32>((structSize + 15) & ~size_t(15)); }

class ConstraintBase : public PhysicsRoot {
public:
    ConstraintBase(RigidBody* bodyA, RigidBody* bodyB) : bodyA(bodyA), bodyB(bodyB) {}

    i32 reserved = 0;
    RigidBody* bodyA;
    RigidBody* bodyB;
};

class Constraint : public ConstraintBase {
public:
    // Registers with the solver when one is given. Every type passes the
    // flags 256, which are not kept.
    Constraint(ConstraintSolver* solver, RigidBody* bodyA, RigidBody* bodyB, i32 flags, i32 dataSize);
    // Unregisters from the solver.
    ~Constraint() override;

    // Sets up into a buffer of its own and applies that one impulse, outside
    // the solver's passes.
    // No step of the game uses this; tests do.
    virtual void solveOnce(const SolverStepInfo& step);
    // Bytes of per-step data (a multiple of 16).
    virtual i32 dataSize() const = 0;
    // Builds the rows into data and applies the first impulse; answers the
    // bytes written, never more than dataSize.
    virtual i32 setup(const SolverStepInfo& step, void* data, f32 tauFactor, f32 dampingFactor) = 0;
    // One more impulse from the rows kept in data.
    virtual void solve(const SolverStepInfo& step, void* data, f32 tauFactor, f32 dampingFactor) = 0;

    ConstraintSolver* solver;
};
