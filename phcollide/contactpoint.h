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
