#pragma once
// Lets a contact event through only for collidables that asked for their
// contacts, at most once per period each, and passes it on to the next
// listener (the world's dispatcher) with the type the collidable chose.
#include "base/types.h"
#include "phbase/container/physicsarray.h"
#include "phbase/time/splitreal.h"
#include "phcollide/collisionlistener.h"

class Primitive;
class Subspace;

struct ContactRecord {
    Primitive* collidable;
    // Only contacts with this collidable match; null matches any partner.
    Primitive* partner;
    // Minimum world time between two reports; 0 reports every contact.
    f32 period;
    SplitReal lastReport;
    // Minimum approach speed along the contact normal.
    f32 minSpeed;
    // The type a matching event is given.
    i32 eventType;
    ContactRecord* next;
};

class ContactRecordListener : public ChainedCollisionListener {
public:
    ContactRecordListener(CollisionListener* next, Subspace* world);
    ~ContactRecordListener() override;

    // Appends a record to the collidable's chain. A frequency of 0 gives
    // period 0.
    void addRecord(Primitive* collidable, Primitive* partner, f32 frequency, f32 minSpeed, i32 eventType);
    // Removes the first record of the collidable's chain with that type.
    void removeRecords(Primitive* collidable, i32 eventType);
    // The first record of the collidable's chain, or null.
    // No step of the game uses this; tests do.
    const ContactRecord* getRecords(const Primitive* collidable) const { return chainOf(collidable); }

    // Consumes the event unless a record of its first collidable, or else of
    // its second, matches; a match on the second collidable turns the event
    // to that collidable's point of view.
    bool filterEvent(CollisionEvent& event) override;

private:
    struct Chain {
        Primitive* collidable;
        ContactRecord* first;
    };

    ContactRecord* chainOf(const Primitive* collidable) const;
    // Index of the collidable's chain, or of where it would be inserted.
    i32 lowerBound(const Primitive* collidable) const;
    ContactRecord* findMatch(ContactRecord* record, const Primitive* partner, const CollisionEvent& event,
                             SplitReal now) const;

    Subspace* m_world;
    // Sorted by collidable address.
    PhysicsArray<Chain> m_chains;
};
