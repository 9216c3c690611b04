#pragma once
// Discrete-orientation polytope: the intersection of seven slabs, each the
// range of a shape's projections onto one fixed direction.
#include "base/types.h"
#include "phbase/math/transform.h"
#include "phbase/math/vector4.h"

class Obb;

// A ray for the slab test: points origin + t direction, 0 <= t <= maxParameter.
struct KdopRay {
    f32 origin[3];
    f32 maxParameter;
    f32 direction[3];
};

struct Kdop {
    static constexpr int DIRECTION_COUNT = 7;

    f32 min[DIRECTION_COUNT];
    f32 max[DIRECTION_COUNT];

    // Every min at +FLT_MAX, every max at -FLT_MAX.
    void setEmpty();

    // Fills the direction table; runs once at start-up.
    static void initDirections();
    // The seven unit directions: the three axes, then the four diagonals
    // (1,1,1), (1,-1,1), (1,1,-1), (1,-1,-1) normalised.
    // No step of the game uses this; tests do.
    static const Vector4* getDirections();

    // vertices are four-float points; the triangle is vertices[indices[k]].
    static Kdop& fromTriangle(Kdop& out, const f32* vertices, const u16 indices[3]);
    static Kdop& fromSphere(Kdop& out, const f32 centre[4], f32 radius, f32 tolerance);
    // The box widened by tolerance on each axis, placed by frame after its
    // own transform.
    static Kdop& fromOrientedBox(Kdop& out, const Obb& box, const Transform& frame, f32 tolerance);
    static bool intersectsRay(const Kdop& kdop, const KdopRay& ray);
};
