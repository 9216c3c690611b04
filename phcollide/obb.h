#pragma once
// Oriented box: half extents along the axes of its own placement.
#include "phbase/math/transform.h"
#include "phbase/math/vector4.h"
#include "phbase/object/physicsroot.h"

class InputStream;

class Obb : public PhysicsRoot {
public:
    Obb() = default;
    Obb(const Obb& other) : PhysicsRoot(), halfExtents(other.halfExtents), transform(other.transform) {}
    Obb& operator=(const Obb& other) {
        halfExtents = other.halfExtents;
        transform = other.transform;
        return *this;
    }

    // Three half extents, a rotation quaternion (w first) and the centre;
    // false when the stream ended early.
    bool read(InputStream& stream);

    Vector4 halfExtents;
    // Rotation of the box axes and the box centre.
    Transform transform = kIdentityTransform;
};
