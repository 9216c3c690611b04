#pragma once
// Keeps the constrained bodies asleep or awake as one group: the group falls
// asleep only when every body passes its freeze test at the same check, and
// wakes whole as soon as any one body is active.
#include "base/types.h"
#include "phbase/container/physicsarray.h"
#include "phdynamics/world/action.h"
#include "phdynamics/world/rigidbody.h"

class ConstraintSolverAction : public Action {
public:
    ConstraintSolverAction();

    // Group deactivation; answers 1 when the group is (or just fell) asleep.
    int apply(Subspace* world, SplitReal time);
    void applyAction(Subspace* world, SplitReal time) override { apply(world, time); }
    void applyStep(Subspace* world, SplitReal time) override { apply(world, time); }

    // The default thresholds {0.01, 0.005, 0.1, 0.2} times factor; a factor
    // of 0 turns group deactivation off.
    void setFreezeScale(f32 factor);
    void addBody(RigidBody* body) { m_bodies.pushBack(body); }
    // Removes the first occurrence.
    void removeBody(RigidBody* body) { m_bodies.remove(body); }

    bool isGroupActive() const { return m_groupActive; }
    i32 getBodyCount() const { return m_bodies.getSize(); }
    RigidBody* getBody(i32 i) const { return m_bodies[i]; }

private:
    FreezeThresholds m_thresholds;
    PhysicsArray<RigidBody*> m_bodies;
    f32 m_shortPeriod = 0.2f;
    SplitReal m_lastShortCheck;
    f32 m_longPeriod = 10.0f;
    SplitReal m_lastLongCheck;
    bool m_groupActive = true;
};
