/*
 * Ties a constraint's membership in its solver to its lifetime, and offers a single impulse
 * outside the solver.
 */
#include "phdynamics/constraint/constraint.h"

#include "phdynamics/constraint/constraintsolver.h"
#include "phdynamics/constraint/scratchbuffer.h"

Constraint::Constraint(ConstraintSolver* solver, RigidBody* bodyA, RigidBody* bodyB, i32, i32 dataSize)
    : ConstraintBase(bodyA, bodyB), solver(solver) {
    // The size comes as an argument because the derived type's dataSize() cannot be called while
    // this base is being constructed.
    if (solver) solver->registerConstraint(this, dataSize);
}

Constraint::~Constraint() {
    if (solver) solver->unregisterConstraint(this);
}

void Constraint::solveOnce(const SolverStepInfo& step) {
    ScratchBuffer local;
    setup(step, local.reserve(static_cast<size_t>(dataSize())), 1.0f, 1.0f);
}
