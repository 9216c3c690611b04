#pragma once
// One contact between two primitives, as the contact generators fill it.
#include "base/types.h"
#include "phbase/math/vector4.h"

struct ContactPoint {
    // Unit normal from the second body towards the first.
    Vector4 normal;
    // Midway between the witness points; impulses act here.
    Vector4 position;
    Vector4 pointA;
    Vector4 pointB;
    u8 valid = 0;
    // Signed separation; negative when the primitives overlap.
    f32 distance = 0.0f;
    f32 frictionA = 0.0f;
    f32 frictionB = 0.0f;
    f32 restitutionA = 0.0f;
    f32 restitutionB = 0.0f;
    // Feature indices of the contact caches; -1 when none.
    i32 featureA = -1;
    i32 featureB = -1;

    void assign(const ContactPoint& other) { *this = other; }
};

// Bodies this near one another, or overlapping by no more, touch: the
// detector's contact tolerance, a hundredth of its collision tolerance.
// Deeper is a penetration; an impact is resolved within it.
inline f32 touchingDistance(f32 collisionTolerance) { return 0.01f * collisionTolerance; }

// A contact approaching faster is an impact, not a body resting or sliding
// on it: one at rest approaches its support at a step of gravity (0.2 m/s at
// 50 steps a second), and a box set down a few millimetres above lands at
// about 0.35 m/s.
constexpr f32 kImpactSpeed = 0.5f;

// Whether a contact approaching at normal velocity vn (negative: it
// approaches) bounces off: its restitution parts it faster than an impact
// approaches. Such an impact is resolved where its bodies touch: turned
// where it was found, up to the collision tolerance apart, it gained that
// height on every bounce. Slower, it rises no more than 1.3 cm, and an
// impact that does not bounce only stops short, so they are resolved where
// they are found, as the documented resolver does: at the touching distance,
// a kart that came down on a rail edge at 1 m/s was held back there for
// steps, the recovery finding its underside in the edge after every few
// millimetres of its motion, and lost its speed.
inline bool bouncesOff(const ContactPoint& c, f32 vn) {
    return c.restitutionA * c.restitutionB * -vn > kImpactSpeed;
}
