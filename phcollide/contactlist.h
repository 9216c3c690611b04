#pragma once
// Collidable pairs and the detector's contact records.
#include <vector>

#include "base/types.h"
#include "phbase/object/physicsroot.h"
#include "phcollide/collidablepair.h"
#include "phcollide/contactpoint.h"

class Primitive;

// One contact of a collidable pair. index is the record's position in the
// vector a resolver works on.
class ContactList : public PhysicsRoot {
public:
    ContactList() = default;
    ContactList(const CollidablePair& pair, const ContactPoint& contact)
        : first(pair.first), second(pair.second), point(contact) {}

    // Clears the point: not valid, no features.
    void reset() {
        point.valid = 0;
        point.featureA = -1;
        point.featureB = -1;
    }

    Primitive* first = nullptr;
    Primitive* second = nullptr;
    ContactPoint point;
    i32 index = 0;
};

using ContactListVector = std::vector<ContactList>;
