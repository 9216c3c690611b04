#pragma once
// The registry of a world's constraints and of the bodies they touch, and the
// per-step driver: every constraint sets up into its block of one shared
// buffer, then four passes solve every constraint again in registration
// order, each impulse seen by the constraints after it.
#include "base/types.h"
#include "phbase/container/physicsarray.h"
#include "phbase/object/physicsroot.h"
#include "phdynamics/constraint/scratchbuffer.h"
#include "phdynamics/constraint/solverstepinfo.h"

class Constraint;
class RigidBody;

class ConstraintSolver : public PhysicsRoot {
public:
    ConstraintSolver() = default;
    // Deletes every remaining constraint, last first.
    ~ConstraintSolver() override;

    // Called by the constraint's constructor: appends it, then its second
    // and its first body unless already known.
    void registerConstraint(Constraint* constraint, i32 dataSize);
    // Called by the constraint's destructor. Bodies stay known.
    void unregisterConstraint(Constraint* constraint);

    // One step: set-up and four solve passes. The buffers only grow, so a
    // solver whose constraints stay the same allocates nothing after its
    // first step.
    void solve(const SolverStepInfo& step);

    // No step of the game uses this; tests do.
    i32 getTotalDataSize() const { return m_totalDataSize; }
    i32 getConstraintCount() const { return m_constraints.getSize(); }
    i32 getBodyCount() const { return m_bodies.getSize(); }
    RigidBody* getBody(i32 i) const { return m_bodies[i]; }

private:
    i32 m_totalDataSize = 0;
    PhysicsArray<Constraint*> m_constraints;
    PhysicsArray<RigidBody*> m_bodies;
    // Byte offset of each constraint's block in m_data, set at every set-up.
    PhysicsArray<i32> m_offsets;
    ScratchBuffer m_data;
};
