/*
 * Makes, tunes and removes joints and dashpot actions behind one pooled record whose kind number
 * tells which library class its object has. Creation builds the object and hands it to the scene,
 * but it takes part in the simulation only after Physics_AddConstraint. Removal undoes the adding
 * and keeps the object, while deletion gives up the record as well. The kind also decides each
 * downcast, so a record's kind and object must always match; setters do nothing for a kind they
 * don't apply to.
 */
#include "engine/physics/constraint.h"

#include <cmath>

#include "engine/core/blockpool.h"
#include "engine/physics/physicsbody.h"
#include "engine/physics/physicsscene.h"
#include "engine/physics/physicsworld.h"
#include "phdynamics/constraint/joints.h"
#include "phdynamics/dashpot/dashpotaction.h"
#include "phdynamics/dashpot/pointdashpotaction.h"
#include "phdynamics/dashpot/suspensiondashpotaction.h"
#include "phdynamics/world/rigidbody.h"

namespace {

// Starting values for the two-body dashpot and the orientation dashpot. The strength can be
// changed later through Physics_SetConstraintStrength; the damping setter here reaches joints
// only.
constexpr f32 kActionStrength = 1.0f;
constexpr f32 kActionDamping = 0.1f;

// Guards the casts to Joint, so it must list exactly the kinds for which Build makes a joint. A
// kind in neither this test nor IsAction would be built but never added.
bool IsJoint(u32 kind) {
    return kind == CONSTRAINT_HINGE || kind == CONSTRAINT_PIVOT || kind == CONSTRAINT_FRAME ||
           kind == CONSTRAINT_DUAL_LIMIT || kind == CONSTRAINT_PIVOT_LENGTH;
}

bool IsAction(u32 kind) {
    return kind == CONSTRAINT_DASHPOT || kind == CONSTRAINT_SUSPENSION || kind == CONSTRAINT_ORIENTATION;
}

// The library object of the kind; null for an unknown kind or a suspension
// without its second body. The documented table names kind 1 a point
// dashpot and kind 7 a dashpot, but gives kind 1 the two bodies and
// attachment points of the two-body dashpot's constructor and kind 7 the one
// body held where it stands of the point dashpot's: the kinds here follow
// the constructors the table describes, so kind 1 is the two-body
// DashpotAction and kind 7 the PointDashpotAction.
PhysicsObject* Build(RigidBody* a, RigidBody* b, u32 kind) {
    const Vector4 zero;
    switch (kind) {
    case CONSTRAINT_HINGE: return phNew<HingeJoint>(MEMCLASS_ACTION, a, b);
    case CONSTRAINT_DASHPOT:
        return phNew<DashpotAction>(MEMCLASS_ACTION, a, zero, b, zero, kActionStrength, kActionDamping);
    case CONSTRAINT_PIVOT: return phNew<PivotJoint>(MEMCLASS_ACTION, a, b);
    case CONSTRAINT_FRAME: return phNew<FrameJoint>(MEMCLASS_ACTION, a, b);
    case CONSTRAINT_DUAL_LIMIT: return phNew<DualLimitJoint>(MEMCLASS_ACTION, a, b);
    case CONSTRAINT_PIVOT_LENGTH: return phNew<PivotLengthJoint>(MEMCLASS_ACTION, a, b);
    case CONSTRAINT_SUSPENSION:
        // Returning null here makes Physics_CreateConstraint give the record back to the pool.
        if (!b) return nullptr;
        return phNew<SuspensionDashpotAction>(MEMCLASS_ACTION, a, zero, b, zero, Vector4(0.0f, 1.0f, 0.0f));
    case CONSTRAINT_ORIENTATION: {
        f32 position[3];
        Quaternion rotation;
        // The rotation at this moment becomes the one to hold, so the body has to be turned as
        // wanted before the constraint is made. The position is read only because the call returns
        // both.
        a->getPositionAndRotation(position, rotation);
        return phNew<PointDashpotAction>(MEMCLASS_ACTION, a, rotation, kActionStrength, kActionDamping);
    }
    default: return nullptr;
    }
}

// Null for a missing record, a record without an object, or an action, which lets the setters use
// one test for all three.
Joint* AsJoint(ConstraintRecord* record) {
    return record && record->object && IsJoint(record->kind) ? static_cast<Joint*>(record->object) : nullptr;
}

HingeJoint* AsHinge(ConstraintRecord* record) {
    return record && record->kind == CONSTRAINT_HINGE ? static_cast<HingeJoint*>(AsJoint(record)) : nullptr;
}

}  // namespace

ConstraintRecord* Physics_CreateConstraint(PhysicsWorld* world, PhysicsBody* a, PhysicsBody* b, u32 kind) {
    if (!world || !a || !a->rigidBody) return nullptr;
    // The record is taken before the library object is built, so a full pool leaves nothing to
    // undo; a failed build afterwards has just the record to return.
    auto* record = static_cast<ConstraintRecord*>(BlockPool_Alloc(world->constraints));
    if (!record) return nullptr;
    PhysicsObject* object = Build(a->rigidBody, b ? b->rigidBody : nullptr, kind);
    if (!object) {
        BlockPool_Free(world->constraints, record);
        return nullptr;
    }
    world->scene->adopt(object);
    *record = ConstraintRecord{0, kind, object};
    return record;
}

void Physics_AddConstraint(PhysicsWorld* world, ConstraintRecord* record, u32 systemIndex) {
    if (!world || !record || !record->object) return;
    if (IsJoint(record->kind)) {
        // The system index plays no part for joints; an index that is out of range or names an
        // empty slot matters for actions alone, which are then left out without notice.
        world->scene->addJoint(static_cast<Joint*>(record->object));
    } else if (IsAction(record->kind) && systemIndex < PhysicsScene::SYSTEM_SLOTS &&
               world->scene->systems[systemIndex]) {
        world->scene->addAction(static_cast<Action*>(record->object), static_cast<int>(systemIndex));
        // Kept because Physics_RemoveConstraint gets no index of its own and must address the same
        // system.
        record->systemIndex = systemIndex;
    }
}

void Physics_RemoveConstraint(PhysicsWorld* world, ConstraintRecord* record) {
    if (!world || !record || !record->object) return;
    if (IsJoint(record->kind)) {
        world->scene->removeJoint(static_cast<Joint*>(record->object));
    } else if (IsAction(record->kind)) {
        world->scene->removeAction(static_cast<Action*>(record->object), static_cast<int>(record->systemIndex));
    }
}

void Physics_DeleteConstraint(PhysicsWorld* world, ConstraintRecord* record) {
    if (!world || !record) return;
    if (record->object && record->kind != CONSTRAINT_DASHPOT) {
        // The scene lets go of the object before it is deleted, so that it is not left with a
        // pointer to freed memory.
        world->scene->release(record->object);
        delete record->object;
    }
    record->object = nullptr;
    BlockPool_Free(world->constraints, record);
}

void Physics_DestroyConstraint(PhysicsWorld* world, ConstraintRecord* record) {
    // Removal has to come first: it reads the kind, the object and the system index, and deletion
    // clears the object and frees the record.
    Physics_RemoveConstraint(world, record);
    Physics_DeleteConstraint(world, record);
}

void Physics_SetConstraintStrength(ConstraintRecord* record, f32 value) {
    if (Joint* joint = AsJoint(record)) {
        joint->tau = value;
        // The joint is refreshed after the new value is stored, as it is in the damping, limit and
        // motor setters.
        joint->refresh();
        return;
    }
    if (!record || !record->object) return;
    switch (record->kind) {
    case CONSTRAINT_DASHPOT: static_cast<DashpotAction*>(record->object)->strength = value; break;
    case CONSTRAINT_SUSPENSION: {
        auto* suspension = static_cast<SuspensionDashpotAction*>(record->object);
        suspension->strength = value;
        // The suspension needs its coefficients updated after a strength change; the other two
        // actions take a plain field write.
        suspension->updateCoefficients();
        break;
    }
    case CONSTRAINT_ORIENTATION: static_cast<PointDashpotAction*>(record->object)->strength = value; break;
    default: break;
    }
}

void Physics_SetConstraintDamping(ConstraintRecord* record, f32 value) {
    if (Joint* joint = AsJoint(record)) {
        joint->damping = value;
        joint->refresh();
    }
}

void Physics_SetHingePivotAndAxis(ConstraintRecord* record, const f32 pivot[3], const f32 axis[3]) {
    if (HingeJoint* hinge = AsHinge(record))
        hinge->setWorldPivotAndAxis(Vector4::fromArray(pivot), Vector4::fromArray(axis));
}

void Physics_SetPivot(ConstraintRecord* record, const f32 pivot[3]) {
    // Tests for the exact kind, because AsJoint would also let through joints that are not a
    // PivotJoint, such as CONSTRAINT_PIVOT_LENGTH.
    if (record && record->object && record->kind == CONSTRAINT_PIVOT)
        static_cast<PivotJoint*>(record->object)->setWorldPivot(Vector4::fromArray(pivot));
}

void Physics_SetHingeLimits(ConstraintRecord* record, f32 lower, f32 upper) {
    if (HingeJoint* hinge = AsHinge(record)) {
        // Setting limits also switches them on, and the bounds are stored as given, without being
        // ordered: lower must not exceed upper.
        hinge->limit.limitEnabled = 1;
        hinge->limit.lowerLimit = lower;
        hinge->limit.upperLimit = upper;
        hinge->refresh();
    }
}

void Physics_SetHingeMotor(ConstraintRecord* record, f32 value) {
    if (HingeJoint* hinge = AsHinge(record)) {
        // NaN needs its own test because it compares unequal to 0 and would otherwise count as on.
        // With 50 the motor is enabled with a maximum torque of 50; with 0 or NaN both fields
        // become 0.
        const bool on = value != 0.0f && !std::isnan(value);
        hinge->limit.motorEnabled = on ? 1 : 0;
        hinge->limit.motorMaxTorque = on ? value : 0.0f;
        // A target speed of 0 makes the motor resist turning instead of driving the hinge round.
        hinge->limit.motorSpeed = 0.0f;
        hinge->refresh();
    }
}
