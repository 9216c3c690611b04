#pragma once
// The part of a rigid body that systems, actions and the collision detector
// see: activity flags, the keep-awake count and the owning system.
#include "base/types.h"
#include "phbase/container/physicsarray.h"
#include "phbase/object/physicsobject.h"

class PhysicsSystem;
class Primitive;

class Entity : public PhysicsObject {
public:
    enum : u32 { FLAG_FIXED = 1, FLAG_ACTIVE = 2, FLAG_PINNED = 4 };

    Entity() = default;

    // A fixed body is never woken; deactivation always happens. With notify
    // the world's collision detector is told, whether or not the flag changed.
    virtual void setActive(bool active, bool notify);
    // Sets fixed and clears active; nobody is told.
    virtual void makeFixed();
    // Pinning deactivates with notify; unpinning activates with notify.
    virtual void setPinned(bool pinned);
    virtual void collectPrimitives(PhysicsArray<Primitive*>& list);
    // Places the body at time t within the last step (1.0 = its end).
    virtual void interpolate(f32 t);

    // One holder more (waking the body) or one less. Fixed and pinned bodies
    // are not counted.
    void keepAwake(bool hold);

    bool isFixed() const { return (flags & FLAG_FIXED) != 0; }
    bool isActive() const { return (flags & FLAG_ACTIVE) != 0; }
    bool isPinned() const { return (flags & FLAG_PINNED) != 0; }

    f32 interpolationTime = 1.0f;
    u32 flags = FLAG_ACTIVE;
    i32 keepAwakeCount = 0;
    PhysicsSystem* system = nullptr;
    void* userData = nullptr;

protected:
    // The copy starts without owner links; the five fields above are copied.
    void copyEntityFields(const Entity& other);
};
