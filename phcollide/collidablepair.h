#pragma once
// Two collidables taken together, and the key that names the pair in sets,
// sorted lists and the pair caches.
#include "base/types.h"

class Primitive;

struct CollidablePair {
    Primitive* first;
    Primitive* second;

    // Built from the collidables' identifiers (plus one, so that a null side
    // has its own value 0): unlike addresses, identifiers are never reused,
    // so a new collidable never inherits the key of a removed one.
    i64 key() const;
    // The same two collidables, in either order.
    bool matches(const Primitive* a, const Primitive* b) const {
        return (first == a && second == b) || (first == b && second == a);
    }
    bool matches(const CollidablePair& other) const { return matches(other.first, other.second); }
};

// The pair of a and b in the order the detector forms pairs: the greater type
// code first, on equal codes the greater identifier first, a first when both
// are equal.
CollidablePair orderedPair(Primitive* a, Primitive* b);
