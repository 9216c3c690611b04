#pragma once
// Collidable pairs and the detector's contact records.
#include <vector>

#include "phbase/object/physicsroot.h"

class Primitive;

struct CollidablePair {
    Primitive* first;
    Primitive* second;
};

// PLACEHOLDER: one contact of a collidable pair (the pair, its contact point
// and the resolvers' index) arrives with contact generation.
class ContactList : public PhysicsRoot {};

using ContactListVector = std::vector<ContactList>;
