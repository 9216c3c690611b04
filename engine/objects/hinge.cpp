/*
 * Joins the body of a parent object to a hinge constraint and can turn it with a motor. The
 * constructor finds the parent through the frame being spawned, sets up the constraint from the
 * object's parameters and stores a HingeState as the object's user data. Update and destructor
 * work from that state and do nothing when the constructor left none. The physics world has to
 * exist before a hinge is constructed.
 */
#include "engine/objects/hinge.h"

#include "engine/core/memory.h"
#include "engine/objects/framenode.h"
#include "engine/objects/gameobject.h"
#include "engine/objects/objectdesc.h"
#include "engine/physics/constraint.h"
#include "engine/physics/physicsbody.h"
#include "engine/scene/sceneobjects.h"

namespace {

constexpr f32 kPi = 3.14159265358979f;
constexpr f32 kRadiansPerDegree = (1.0f / 360.0f) * 2.0f * kPi;

HingeState* StateOf(const GameObject* object) {
    return object ? static_cast<HingeState*>(Object_GetUserData(object)) : nullptr;
}

}  // namespace

void Hinge_RegisterCallbacks() {
    Callback_Register("Hinge_Constructor", Hinge_Constructor);
    Callback_Register("Hinge_Destructor", Hinge_Destructor);
    Callback_Register("Hinge_Update", Hinge_Update);
    Callback_Register("Hinge_Collision", Hinge_Collision);
}

// Goes by the constructor pointer alone, so an object whose constructor gave up early still counts
// as a hinge.
u32 Hinge_IsHinge(const GameObject* object) {
    return object && object->constructor == Hinge_Constructor ? 1 : 0;
}

void Hinge_Constructor(GameObject* object, ObjectParams* params) {
    FrameNode* spawn = Object_GetSpawnFrame();
    FrameNode* parentNode = spawn ? FrameNode_GetParent(spawn) : nullptr;
    GameObject* parent = parentNode ? parentNode->owner : nullptr;
    PhysicsWorld* world = Object_GetPhysicsWorld();
    // Without a parent object that has a body there is nothing to hang, and the object stays
    // without state.
    if (!parent || !parent->body || !world || !params) return;

    FrameNode_UpdateWorld(spawn);
    Vector3d pivot;
    Vector3d axis;
    Vector3d up;
    FrameNode_GetWorldPosition(spawn, &pivot);
    FrameNode_GetWorldAxes(spawn, &axis, &up);

    ConstraintRecord* constraint = Physics_CreateConstraint(world, parent->body, nullptr, CONSTRAINT_HINGE);
    if (!constraint) return;
    auto* state = static_cast<HingeState*>(Mem_CallocAligned(sizeof(HingeState), 16));
    if (!state) {
        // The constraint has no owner yet, so it is given back here.
        Physics_DeleteConstraint(world, constraint);
        return;
    }
    Object_SetUserData(object, state);
    state->constraint = constraint;
    const f32 pivotValues[3] = {pivot.x, pivot.y, pivot.z};
    const f32 axisValues[3] = {axis.x, axis.y, axis.z};
    Physics_SetHingePivotAndAxis(constraint, pivotValues, axisValues);

    const f32* values = params->fpVal;
    // Both values are degrees, and the second is passed first. Two zeros mean no limits; 90
    // becomes about 1.571 radians.
    if (values[0] != 0.0f || values[1] != 0.0f)
        Physics_SetHingeLimits(constraint, values[1] * kRadiansPerDegree, values[0] * kRadiansPerDegree);
    if (values[2] != 0.0f) {
        // The axis has unit length, so the parameter is the turning rate and its sign the
        // direction: axis (0, 1, 0) with 2 gives (0, 2, 0).
        state->motorVelocity = {axis.x * values[2], axis.y * values[2], axis.z * values[2]};
        state->motorOn = 1;
    }
    if (values[3] > 0.0f) Physics_SetHingeMotor(constraint, values[3]);
    if (values[4] > 0.0f) Physics_SetConstraintDamping(constraint, values[4]);
    if (values[5] > 0.0f) Physics_SetConstraintStrength(constraint, values[5]);

    state->parent = parent;
    // Added last, when pivot, limits, motor and damping are already set.
    Physics_AddConstraint(world, constraint, 0);
}

void Hinge_Destructor(GameObject* object) {
    HingeState* state = StateOf(object);
    if (!state) return;
    PhysicsWorld* world = Object_GetPhysicsWorld();
    // The constraint leaves the world before it is deleted. The user data is cleared at the end,
    // so a second call finds no state and returns.
    Physics_RemoveConstraint(world, state->constraint);
    Physics_DeleteConstraint(world, state->constraint);
    Mem_FreeAligned(state);
    Object_SetUserData(object, nullptr);
}

void Hinge_Update(GameObject* object, f32) {
    HingeState* state = StateOf(object);
    if (!state || !state->motorOn || !state->parent || !state->parent->body) return;
    const f32 velocity[3] = {state->motorVelocity.x, state->motorVelocity.y, state->motorVelocity.z};
    // Replaces the parent's whole angular velocity on each update, independent of the time passed,
    // so a slowdown in between does not add up.
    Physics_SetAngularVelocity(state->parent->body, velocity);
    Physics_SetActive(state->parent->body, true);
}

void Hinge_Collision(GameObject*, GameObject*, u32) {}
