#pragma once
// The point of a simplex (up to four points) nearest to the origin, found by
// the distance sub-algorithm on sub-determinants; the step of the convex
// distance iteration.
#include "base/types.h"
#include "phbase/math/vector4.h"

// The convex pair's iteration state: the support points of both shapes for
// each simplex entry (pointers into the shapes' own storage) and the number of
// entries. An agent that wants a fresh start sets size to 0.
struct SimplexCache {
    static constexpr i32 MAX_SIZE = 4;

    const Vector4* supportA[MAX_SIZE] = {};
    const Vector4* supportB[MAX_SIZE] = {};
    i32 size = 0;
};

namespace SimplexSolver {

// Exclusion tolerance of the sub-determinant tests.
inline constexpr f32 EPSILON = 1e-5f;

// Reduces the simplex (points[i] belongs to entry i) to the smallest subset
// whose affine hull holds the point nearest the origin, moves that subset to
// the front (points and both support lists together), sets the size and
// writes one weight per kept point and the nearest point: the kept points
// times their weights, added in order from 0. False when the size is not 1
// to 4 or the origin lies inside the tetrahedron.
bool solve(Vector4 points[SimplexCache::MAX_SIZE], SimplexCache& simplex, f32 weightsOut[SimplexCache::MAX_SIZE],
           Vector4& nearestOut);

}  // namespace SimplexSolver
