#pragma once
// The part of a rigid body that systems and actions see: the collision
// library's view of it (activity flags among them), the keep-awake count and
// the owning system.
#include "base/types.h"
#include "phbase/container/physicsarray.h"
#include "phcollide/collisionbody.h"

class PhysicsSystem;
class Primitive;

class Entity : public CollisionBody {
public:
    Entity() = default;

    // A fixed body is never woken; deactivation always happens. With notify
    // the world's collision detector is told, whether or not the flag changed.
    void setActive(bool active, bool notify) override;
    // Sets fixed and clears active; nobody is told.
    virtual void makeFixed();
    // Pinning deactivates with notify; unpinning activates with notify.
    virtual void setPinned(bool pinned);
    void collectPrimitives(PhysicsArray<Primitive*>& list) override;
    // Places the body at time t within the last step (1.0 = its end).
    virtual void interpolate(f32 t);

    // One holder more (waking the body) or one less. Fixed and pinned bodies
    // are not counted.
    void keepAwake(bool hold);

    // The shape tolerance of the body's world.
    f32 getShapeTolerance() const override;

    f32 interpolationTime = 1.0f;
    i32 keepAwakeCount = 0;
    PhysicsSystem* system = nullptr;
    void* userData = nullptr;

protected:
    // The copy starts without owner links; the flags and the four fields above
    // are copied.
    void copyEntityFields(const Entity& other);
};
