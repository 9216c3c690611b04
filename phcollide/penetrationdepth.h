#pragma once
// How deep two overlapping primitives reach into each other, and along
// which direction the first one leaves the second the soonest. The
// distance cores only say that shapes overlap; a pair that stays
// overlapping needs this to be pushed apart.
#include "phbase/math/vector4.h"
#include "phcollide/contactpoint.h"

class Primitive;

namespace PenetrationDepth {

// The most contacts a measure gives.
inline constexpr int MAX_POINTS = 4;

// Fills up to MAX_POINTS contacts (normal from b towards a, positions at
// a's deepest points, negative distances) and answers how many: none when
// the shapes are apart along some axis tried (the face normals of convex
// polygon shapes, a plane's normal, the line between a sphere's centre and
// the other shape), or for kinds with no support (heightfields, user
// shapes, non-convex geometry without a triangle). With triangle (three
// world corners) b is measured as that one face of its geometry, on the
// side of a's centre.
int measure(Primitive* a, Primitive* b, ContactPoint points[MAX_POINTS], const Vector4* triangle = nullptr);
// For two convex polygon shapes that the distance iteration found
// overlapping: how far apart they lie along the axis of the separating-axis
// test that parts them most (face normals of both, and the axes across an
// edge of each), with a contact written as the distance cores write it
// (witness points in each primitive's frame, the normal from b towards a);
// ContactCore::OVERLAP when no axis parts them, or for other kinds of shape.
f32 separation(Primitive* a, Primitive* b, ContactPoint& out);
// Starts a detection pass: the shapes measured before it are made again
// when met.
void beginPass();

}  // namespace PenetrationDepth
