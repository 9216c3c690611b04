#pragma once
// The five joints: a distance between two pivots, a pivot, a hinge, a
// slide-and-turn with a limit on each, and a frame. Each packs its fields
// into its constraint type's descriptor when built or refreshed. Vectors
// are in each body's local frame.
#include "phbase/math/transform.h"
#include "phbase/math/vector4.h"
#include "phdynamics/constraint/joint.h"
#include "phdynamics/constraint/jointlimit.h"

class PivotLengthJoint : public Joint {
public:
    PivotLengthJoint(RigidBody* bodyA, RigidBody* bodyB) : Joint(bodyA, bodyB, 3) {}
    Constraint* build(ConstraintSolver* solver) override;

    f32 length = 1.0f;
    Vector4 pivotA, pivotB;
};

class PivotJoint : public Joint {
public:
    PivotJoint(RigidBody* bodyA, RigidBody* bodyB) : Joint(bodyA, bodyB, 1) {}
    Constraint* build(ConstraintSolver* solver) override;
    // Both pivots at the world point; answers what the refresh answers.
    Constraint* setWorldPivot(const Vector4& point);

    Vector4 pivotA, pivotB;
};

class HingeJoint : public Joint {
public:
    HingeJoint(RigidBody* bodyA, RigidBody* bodyB) : Joint(bodyA, bodyB, 2) {}
    Constraint* build(ConstraintSolver* solver) override;
    // The hinge through the world point along the world axis (not
    // normalised), with a perpendicular of its own; then a refresh.
    void setWorldPivotAndAxis(const Vector4& point, const Vector4& axis);

    Vector4 pivotA, pivotB;
    Vector4 axisA{1.0f, 0.0f, 0.0f}, axisB{1.0f, 0.0f, 0.0f};
    Vector4 perpA, perpB;
    JointLimit limit;
};

class DualLimitJoint : public Joint {
public:
    DualLimitJoint(RigidBody* bodyA, RigidBody* bodyB) : Joint(bodyA, bodyB, 5) {}
    Constraint* build(ConstraintSolver* solver) override;

    // Along axis 1, about axis 2.
    JointLimit limits[2];
    Vector4 pivotA, pivotB;
    Vector4 axis1A{1.0f, 0.0f, 0.0f}, axis1B{1.0f, 0.0f, 0.0f};
    Vector4 axis2A{0.0f, 1.0f, 0.0f}, axis2B{0.0f, 1.0f, 0.0f};
};

class FrameJoint : public Joint {
public:
    FrameJoint(RigidBody* bodyA, RigidBody* bodyB) : Joint(bodyA, bodyB, 6) {}
    Constraint* build(ConstraintSolver* solver) override;

    Transform frameA = kIdentityTransform;
    Transform frameB = kIdentityTransform;
    // Per axis: the smallest and largest angle.
    f32 limits[3][2] = {};
};
