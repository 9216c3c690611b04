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
