// Contacts with triangles: a sphere or a triangle against a triangle, and the
// test that rejects contacts at interior features of a mesh.
#include <cmath>

#include "phcollide/contactcore.h"
#include "phcollide/contactfill.h"
#include "phcollide/triangledistance.h"

namespace {

// Separations below this count as touching.
constexpr f32 TOUCHING = 1e-5f;
// How far a neighbouring feature may reach along the normal and still leave
// the contact's feature on the mesh's outside.
constexpr f32 FEATURE_SLACK = 1e-5f;

using ContactFill::isFinite;
using ContactFill::normalisedOrZero;

// Answers which corner of the triangle, 0 to 2, carries this vertex index, or -1 for none.
// Matching goes by index, so two vertices at the same place under different indices do not count
// as shared.
int slotOf(const IndexTriangle& triangle, u16 vertex) {
    for (int k = 0; k < 3; ++k)
        if (triangle.indices[k] == vertex) return k;
    return -1;
}

// One neighbour against the contact's feature; false when the neighbour
// shows the feature to be inside the mesh.
bool neighbourAllows(const ContactPoint& contact, const IndexTriangle& triangle, const IndexTriangle& neighbour,
                     const Vector4* vertices, u8 feature, const Transform& world) {
    // A neighbour list may hold the triangle itself. It is recognised by address, so the
    // neighbours must refer to the same array that triangle comes from.
    if (&neighbour == &triangle) return true;
    // Bits 2-3 of the code hold the first corner's slot and bits 4-5 the second's, which only
    // edges use. Both index without a check here: hasFeatureToCheck must have passed the code
    // first.
    const int first = (feature >> 2) & 3;
    const int second = (feature >> 4) & 3;
    const u16 v0 = triangle.indices[first];
    const int at = slotOf(neighbour, v0);
    if (at < 0) return true;
    if ((feature & FEATURE_KIND_MASK) == FEATURE_KIND_VERTEX) {
        for (int step = 1; step <= 2; ++step) {
            Vector4 edge;
            // A difference of two vertices needs only the rotation, as the translation cancels.
            // The edge keeps its length, so the slack bounds a rise in distance, not an angle.
            world.rotateVector(edge, vertices[neighbour.indices[(at + step) % 3]] - vertices[v0]);
            if (dot(edge, contact.normal) > FEATURE_SLACK) return false;
        }
        return true;
    }
    const int at1 = slotOf(neighbour, triangle.indices[second]);
    // A neighbour sharing one end only does not lie across the edge. Equal slots must leave here
    // too: 3 - at - at1 below would give 3 for two 0s and -1 for two 2s.
    if (at1 < 0 || at1 == at) return true;
    Vector4 third;
    // The slots add up to 3, so the one left over is the corner off the edge: shared slots 0 and 2
    // leave 1.
    world.transformPoint(third, vertices[neighbour.indices[3 - at - at1]]);
    return dot(third - contact.position, contact.normal) <= FEATURE_SLACK;
}

// Faces are always valid, as are codes naming no slot of a triangle.
bool hasFeatureToCheck(u8 feature) {
    const u8 kind = feature & FEATURE_KIND_MASK;
    // Two bits can hold 3, which would read past the three indices.
    if (kind == FEATURE_KIND_VERTEX) return ((feature >> 2) & 3) < 3;
    if (kind == FEATURE_KIND_EDGE) return ((feature >> 2) & 3) < 3 && ((feature >> 4) & 3) < 3;
    return false;
}

}  // namespace

f32 ContactCore::sphereTriangle(const Vector4 triangle[3], const Vector4& centre, f32 radius, ContactPoint& out,
                                u8& featureOut, f32 maxDistance) {
    Vector4 q;
    // With the centre 1.5 above the face and a radius of 1, s is 0.5, onSphere lies at height 0.5
    // and position at 0.25, midway across the gap.
    const f32 s = TriangleDistance::pointTriangle(centre, triangle, q, featureOut) - radius;
    if (!std::isfinite(s) || !isFinite(q)) return NOT_MEASURED;
    if (s < TOUCHING) return OVERLAP;
    if (s > maxDistance) return s;
    const Vector4 normal = normalisedOrZero(centre - q);
    const Vector4 onSphere = centre - normal * radius;
    const Vector4 position = (q + onSphere) * 0.5f;
    // ContactFill::write would also set valid, so the fields are written singly.
    out.normal.set(normal.x, normal.y, normal.z);
    out.position.set(position.x, position.y, position.z);
    out.pointA.set(onSphere.x, onSphere.y, onSphere.z);
    out.pointB.set(q.x, q.y, q.z);
    out.distance = s;
    return s;
}

// Both triangles are placed in the world first, so the results are world values. The witness
// points are not stored in the contact.
f32 ContactCore::triangleTriangle(const Vector4* verticesA, const IndexTriangle& triangleA, const Transform& worldA,
                                  const Vector4* verticesB, const IndexTriangle& triangleB, const Transform& worldB,
                                  ContactPoint& out) {
    Vector4 a[3], b[3];
    for (int k = 0; k < 3; ++k) {
        worldA.transformPoint(a[k], verticesA[triangleA.indices[k]]);
        worldB.transformPoint(b[k], verticesB[triangleB.indices[k]]);
    }
    Vector4 pA, pB;
    const f32 distance = TriangleDistance::triangleTriangle(a, b, pA, pB);
    if (!std::isfinite(distance) || !isFinite(pA) || !isFinite(pB)) return NOT_MEASURED;
    // Where the closest points coincide this is the zero vector, not a unit normal.
    const Vector4 normal = normalisedOrZero(pA - pB);
    const Vector4 position = (pA + pB) * 0.5f;
    out.normal.set(normal.x, normal.y, normal.z);
    out.position.set(position.x, position.y, position.z);
    out.distance = distance;
    // The contact is filled even when touching, and keeps the raw distance: 4e-6 stays in
    // out.distance while OVERLAP is returned.
    return distance < TOUCHING ? OVERLAP : distance;
}

// One objecting neighbour rejects the contact; an empty list accepts it. The pointers are followed
// unchecked, so none may be null.
bool ContactCore::isFeatureValid(const ContactPoint& contact, const IndexTriangle& triangle, const Vector4* vertices,
                                 u8 feature, const std::vector<const IndexTriangle*>& neighbours,
                                 const Transform& world) {
    if (!hasFeatureToCheck(feature)) return true;
    for (const IndexTriangle* neighbour : neighbours)
        if (!neighbourAllows(contact, triangle, *neighbour, vertices, feature, world)) return false;
    return true;
}

bool ContactCore::isFeatureValid(const ContactPoint& contact, const IndexTriangle& triangle, const Vector4* vertices,
                                 u8 feature, const PhysicsArray<MoppHitEntry>& neighbours,
                                 const IndexTriangle* triangles, u32 triangleCount, const Transform& world) {
    if (!hasFeatureToCheck(feature)) return true;
    for (const MoppHitEntry& hit : neighbours) {
        // Must come before the lookup, since the id indexes triangles directly.
        if (hit.primitiveId >= triangleCount) continue;
        if (!neighbourAllows(contact, triangle, triangles[hit.primitiveId], vertices, feature, world)) return false;
    }
    return true;
}
