#pragma once
// The action a world's system runs for its joints: it owns the constraint
// solver and the group-deactivation action, keeps the joints in the order
// they were added and counts how many joints hold each body (a held body is
// kept awake). Each step it hands the world's step to the solver while the
// group is awake.
#include "base/types.h"
#include "phbase/container/physicsarray.h"
#include "phdynamics/world/action.h"

class ConstraintSolver;
class ConstraintSolverAction;
class Joint;
class RigidBody;

class ConstraintSolverActionHolder : public Action {
public:
    ConstraintSolverActionHolder();
    // Releases every joint's constraint before the solver goes, so that no
    // joint keeps a pointer to a deleted constraint. The joints stay.
    ~ConstraintSolverActionHolder() override;

    int childCount() const override { return m_joints.getSize(); }
    PhysicsObject* child(int index) const override;
    // A joint being destroyed is removed.
    int childEvent(PhysicsObject* child, u32 listIndex, int event) override;

    void applyAction(Subspace* world, SplitReal time) override;
    void applyStep(Subspace* world, SplitReal time) override { applyAction(world, time); }

    // Builds the joint's constraint and holds its movable bodies.
    virtual void addJoint(Joint* joint);
    // Releases the joint's constraint and lets its bodies go; nothing for a
    // joint that was not added.
    virtual void removeJoint(Joint* joint);

    // No step of the game uses these; tests do.
    ConstraintSolver* getSolver() const { return m_solver; }
    ConstraintSolverAction* getSolverAction() const { return m_action; }
    // How many joints hold the body (0 when none).
    // No step of the game uses this; tests do.
    i32 getBodyCount(const RigidBody* body) const;

private:
    struct BodyCount {
        RigidBody* body;
        i32 count;
    };

    void holdBody(RigidBody* body);
    void letGoBody(RigidBody* body);

    ConstraintSolver* m_solver;
    ConstraintSolverAction* m_action;
    PhysicsArray<BodyCount> m_bodyCounts;
    bool m_addedToWorld = false;
    PhysicsArray<Joint*> m_joints;
};
