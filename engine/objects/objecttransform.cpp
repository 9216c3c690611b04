/*
 * Keeps an object's frame node and physics body in step and drives its animation time.
 * Object_BindOwner ties both back to the object, Object_RefreshPhysics adds the body to the
 * simulation at the frame's world pose, and Object_SetTransform writes to both.
 * Object_GetTransform reads the body when there is one and the frame otherwise. The functions
 * return early on a null object.
 */
#include <cstdio>

#include "engine/objects/framenode.h"
#include "engine/objects/gameobject.h"
#include "engine/physics/physicsbody.h"
#include "engine/physics/physicsray.h"
#include "engine/physics/physicsstep.h"
#include "engine/scene/animinstance.h"
#include "engine/scene/scene.h"

void Object_BindOwner(GameObject* object) {
    if (!object) return;
    if (object->frame) FrameNode_SetOwner(object->frame, object);
    if (object->body) Physics_SetUserData(object->body, object);
}

// Does the steps whose bits are set, in a fixed order, and returns 0 only when adding the body
// failed. Without a body, or without OBJECT_REFRESH_ADD_BODY, the result is 1.
u32 Object_RefreshPhysics(GameObject* object, u32 steps) {
    if (!object) return 1;
    u32 added = 1;
    if (object->body) {
        if ((steps & OBJECT_REFRESH_LINK_FRAME) && Physics_GetMass(object->body) > 0.0f)
            object->body->frame = object->frame;
        if (steps & OBJECT_REFRESH_ADD_BODY) {
            Vector3d position;
            Vector3d at;
            Vector3d up;
            // The world pose is read before the last step moves the frame under the root.
            FrameNode_GetWorldPosition(object->frame, &position);
            FrameNode_GetWorldAxes(object->frame, &at, &up);
            const char* refused = nullptr;
            added = Physics_AddBody(Object_GetPhysicsWorld(), object->body, &position.x, &at.x, &up.x, &refused);
            if (refused)
                std::fprintf(stderr, "Object \"%s\": the physics library refuses its body (%s); the object is left "
                             "out of the simulation\n", object->name, refused);
            else if (!added)
                std::fprintf(stderr,
                             "Object \"%s\": the physics world's simulated-body list is full; the object stays where "
                             "it is, out of the simulation\n",
                             object->name);
        }
        // A body out of the simulation is not hit by rays either.
        if ((steps & OBJECT_REFRESH_PICK_LIST) && added) Physics_AddToPickList(object->body);
    }
    if (steps & OBJECT_REFRESH_ATTACH_ROOT) FrameNode_Attach(object->frame, Object_GetRootFrame());
    return added;
}

void Object_SetTransform(GameObject* object, const Vector3d* position, const Vector3d* up, const Vector3d* at) {
    if (!object) return;
    if (position) {
        if (object->body) Physics_SetPosition(object->body, &position->x);
        FrameNode_SetWorldPosition(object->frame, position);
    }
    // Orientation needs both axes; with one missing it stays unchanged. Physics takes up before
    // at, the frame node at before up.
    if (up && at) {
        if (object->body) Physics_SetOrientation(object->body, &up->x, &at->x);
        FrameNode_SetWorldOrientation(object->frame, at, up);
    }
}

void Object_GetTransform(GameObject* object, Vector3d* position, Vector3d* up, Vector3d* at) {
    if (!object) return;
    if (object->body) {
        if (position) Physics_GetPosition(object->body, &position->x);
        Physics_GetOrientationAxes(object->body, at ? &at->x : nullptr, up ? &up->x : nullptr);
        return;
    }
    if (position) FrameNode_GetWorldPosition(object->frame, position);
    if (up || at) {
        // Locals take both axes, so a caller may ask for just one.
        Vector3d worldAt;
        Vector3d worldUp;
        FrameNode_GetWorldAxes(object->frame, &worldAt, &worldUp);
        if (at) *at = worldAt;
        if (up) *up = worldUp;
    }
}

// A scene takes precedence over an animation. For a scene the result is 1 once the new time has
// reached its start: with start 2.0 and time 1.5, a step of 0.25 gives 0 and a second one gives 1.
u32 Object_AdvanceAnimation(GameObject* object, f32 step) {
    if (!object) return 0;
    if (object->scene) {
        const f32 time = Scene_GetTime(object->scene) + step;
        Scene_SetTime(object->scene, time);
        return Scene_GetStartTime(object->scene) <= time;
    }
    if (object->animation) return AnimInstance_Advance(object->animation, step, 2) == 0;
    return 0;
}

void Object_SetAnimationTime(GameObject* object, f32 time) {
    if (!object) return;
    if (object->scene)
        Scene_SetTime(object->scene, time);
    else
        AnimInstance_Update(object->animation, time);
}

void* Object_SetUserData(GameObject* object, void* data) {
    if (!object) return nullptr;
    object->userData = data;
    return data;
}

void* Object_GetUserData(const GameObject* object) { return object ? object->userData : nullptr; }

GameObject* Object_SetFlags(GameObject* object, u32 bits, u32 on) {
    if (!object) return nullptr;
    // Only the given bits change: flags 5 with bits 2 on become 7, and with bits 4 off become 1.
    object->flags = on ? (object->flags | bits) : (object->flags & ~bits);
    return object;
}

u32 Object_GetFlags(const GameObject* object) { return object ? object->flags : 0; }
