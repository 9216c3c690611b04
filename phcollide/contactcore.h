#pragma once
// The contact-generation cores: each measures one pair of shapes, fills the
// leading fields of a contact (normal, position, witness points, validity,
// distance) and returns the separation, OVERLAP when the shapes touch or
// overlap. The documented cores return whatever their arithmetic gives; here
// input that is not finite yields NOT_MEASURED and leaves the contact as it
// was, so no NaN reaches a contact.
#include <vector>

#include "base/types.h"
#include "phbase/container/physicsarray.h"
#include "phbase/math/transform.h"
#include "phbase/math/vector4.h"
#include "phcollide/contactpoint.h"
#include "phcollide/mopphitentry.h"
#include "phcollide/simplexsolver.h"
#include "phcollide/support.h"
#include "phcollide/trianglestore.h"

class PlanePrimitive;

namespace ContactCore {

inline constexpr f32 OVERLAP = -1.0f;
// Farther than any tolerance: the pair is treated as apart.
inline constexpr f32 NOT_MEASURED = 3.4028235e38f;
// Iterations of the distance loop; reaching it counts as converged. (The
// documented loop has no such bound: it runs while the distance shrinks;
// the bound makes sure that no input holds it.)
inline constexpr int MAX_ITERATIONS = 64;

// Two convex polygon primitives; the witness points are in each primitive's
// frame. The simplex starts afresh at size 0 and ends as the iteration left it.
f32 convexConvex(PolygonHandle& a, PolygonHandle& b, ContactPoint& out, SimplexCache& simplex);
// Two shapes with support functions; the witness points are world points.
// No step of the game uses this; tests do.
f32 implicitImplicit(ImplicitHandle& a, ImplicitHandle& b, ContactPoint& out, SimplexCache& simplex);
// A convex polygon primitive against one world triangle; the second witness
// point is a world point.
f32 convexTriangle(PolygonHandle& a, const Vector4 triangle[3], ContactPoint& out, SimplexCache& simplex);
// A world point (a sphere's centre) against a convex polygon primitive.
f32 pointConvex(const Vector4& point, PolygonHandle& b, ContactPoint& out, SimplexCache& simplex);

// The deepest point of the other shape against the plane: OVERLAP when it
// lies below, else its height, with the normal the plane's world normal.
// planeGeometry scans every vertex, planeConvex climbs the connectivity.
f32 planeGeometry(PolygonHandle& handle, PlanePrimitive& plane, ContactPoint& out);
f32 planeConvex(PolygonHandle& handle, PlanePrimitive& plane, ContactPoint& out);
f32 planeImplicit(ImplicitHandle& handle, PlanePrimitive& plane, ContactPoint& out);

// A sphere against a world triangle. featureOut gets the triangle feature
// of the closest point (see TriangleDistance::pointTriangle). A separation
// beyond maxDistance is returned without filling the contact; the valid flag
// is left alone.
f32 sphereTriangle(const Vector4 triangle[3], const Vector4& centre, f32 radius, ContactPoint& out, u8& featureOut,
                   f32 maxDistance);
// Two triangles given by vertex arrays, index triples and world placements;
// writes distance, normal (from the second towards the first) and position.
// A distance below 1e-5 is reported as OVERLAP.
f32 triangleTriangle(const Vector4* verticesA, const IndexTriangle& triangleA, const Transform& worldA,
                     const Vector4* verticesB, const IndexTriangle& triangleB, const Transform& worldB,
                     ContactPoint& out);

// Whether a contact at the given feature of triangle is not an interior
// feature of the mesh: at a vertex, no other neighbouring triangle's edge
// from that vertex may point along the normal; at an edge, no neighbouring
// triangle across it may rise above the contact. vertices are in the
// geometry's frame, world places them. Neighbours are given by reference or,
// for MOPP hits, by index into triangles (indices outside it are skipped).
bool isFeatureValid(const ContactPoint& contact, const IndexTriangle& triangle, const Vector4* vertices, u8 feature,
                    const std::vector<const IndexTriangle*>& neighbours, const Transform& world);
bool isFeatureValid(const ContactPoint& contact, const IndexTriangle& triangle, const Vector4* vertices, u8 feature,
                    const PhysicsArray<MoppHitEntry>& neighbours, const IndexTriangle* triangles, u32 triangleCount,
                    const Transform& world);

}  // namespace ContactCore
