#pragma once
// The event records the collision detector hands to listeners. A record
// lives on the sender's stack for the duration of the call; a listener may
// rewrite its type and turn a contact to the other collidable's point of view.
#include "base/types.h"
#include "phbase/math/vector4.h"
#include "phbase/object/physicsroot.h"

class ContactList;
class Primitive;

enum CollisionEventType : i32 {
    EVENT_CONTACT = 2,
    EVENT_PENETRATION = 3,
    EVENT_PHANTOM = 5,
};

class CollisionEvent : public PhysicsRoot {
public:
    // A penetration event for the pair.
    CollisionEvent(Primitive* a, Primitive* b) : type(EVENT_PENETRATION), first(a), second(b) {}

    i32 type;
    Primitive* first;
    Primitive* second;

protected:
    CollisionEvent(i32 eventType, Primitive* a, Primitive* b) : type(eventType), first(a), second(b) {}
};

// One contact of a detector's contact record: the record, its collidables,
// and copies of the contact position and normal.
class ContactEvent : public CollisionEvent {
public:
    ContactEvent(ContactList* contact, Primitive* a, Primitive* b, const Vector4& contactPosition,
                 const Vector4& contactNormal)
        : CollisionEvent(EVENT_CONTACT, a, b), record(contact), position(contactPosition), normal(contactNormal) {}

    ContactList* record;
    Vector4 position;
    Vector4 normal;
};

// A pair with a phantom collidable that began (ended 0) or stopped (ended 1)
// overlapping.
class PhantomEvent : public CollisionEvent {
public:
    PhantomEvent(Primitive* a, Primitive* b, u32 hasEnded) : CollisionEvent(EVENT_PHANTOM, a, b), ended(hasEnded) {}

    u32 ended;
};
