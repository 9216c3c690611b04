#include "phcollide/contactmanifold.h"

#include <algorithm>
#include <bit>
#include <cfloat>
#include <cmath>

#include "phbase/math/transformlanes.h"
#include "phcollide/geometryprimitive.h"
#include "phcollide/planeprimitive.h"
#include "phcollide/polygondirections.h"
#include "phcollide/trianglestore.h"

namespace {

// Support points compare by identity.
bool allEqual(const Vector4* const* s, int n) {
    for (int i = 1; i < n; ++i)
        if (s[i] != s[0]) return false;
    return true;
}
bool allDifferent(const Vector4* const* s) { return s[0] != s[1] && s[1] != s[2] && s[0] != s[2]; }

// Refreshes the stored contacts from the last to the first through refresh
// (which answers whether a contact stays), emits those far enough from the
// new contact, and appends the new contact when it still joins.
template <class Refresh>
void update(std::vector<ContactPoint>& stored, ContactListVector& out, f32 tolerance, bool joins, Refresh refresh) {
    if (out.empty()) return;
    const ContactList record = out.back();
    const f32 separate = 16.0f * tolerance * tolerance;
    for (size_t i = stored.size(); i-- > 0;) {
        ContactPoint& contact = stored[i];
        if (!refresh(contact)) {
            contact = stored.back();
            stored.pop_back();
            continue;
        }
        if (lengthSquared(contact.position - record.point.position) >= separate) {
            ContactList extra = record;
            extra.point = contact;
            out.push_back(extra);
        } else {
            joins = false;
        }
    }
    if (joins) stored.push_back(record.point);
}

void refreshPlane(GeometryPrimitive& geometry, PlanePrimitive& plane, std::vector<ContactPoint>& stored,
                  ContactListVector& out, f32 tolerance) {
    geometry.updateWorldTransform();
    plane.updateWorldTransform();
    Vector4 n;
    plane.worldTransform.rotateVector(n, plane.normal);
    update(stored, out, tolerance, true, [&](ContactPoint& contact) {
        Vector4 p, local;
        geometry.worldTransform.transformPoint(p, contact.pointA);
        plane.inverseWorldTransform.transformPoint(local, p);
        const f32 s = dot(plane.normal, local) - plane.distance;
        if (!(s < tolerance)) return false;
        const Vector4 position = p - n * (0.5f * s);
        contact.position.set(position.x, position.y, position.z);
        contact.distance = s;
        return true;
    });
}

// Whether position lies within four tolerances of a record from first on.
bool nearRecord(const ContactListVector& out, size_t first, const Vector4& position, f32 tolerance) {
    for (size_t r = first; r < out.size(); ++r)
        if (lengthSquared(out[r].point.position - position) < 16.0f * tolerance * tolerance) return true;
    return false;
}

// A further record like from (of the same pair), at position.
void addRecord(ContactListVector& out, const ContactList& from, const Vector4& position, f32 distance,
               const Vector4& pointA, const Vector4& pointB) {
    ContactList extra = from;
    extra.point.position.set(position.x, position.y, position.z);
    extra.point.distance = distance;
    extra.point.pointA = pointA;
    extra.point.pointB = pointB;
    extra.point.featureA = -1;
    extra.point.featureB = -1;
    out.push_back(extra);
}

// How far a point lies outside the convex geometry of planes: the largest
// distance above them (the first of equal ones), negative inside, -FLT_MAX
// without planes. Only an answer below the tolerance matters: at or above
// it, the answer is some value not below it.
f32 scanOutside(const std::vector<PolygonDirections::Plane>& planes, const Vector4& point, f32 tolerance) {
    f32 outside = -FLT_MAX;
    for (const PolygonDirections::Plane& plane : planes) {
        const f32 distance = dot(plane.normal, point - plane.point);
        if (distance > outside) outside = distance;
        if (!(outside < tolerance)) break;
    }
    return outside;
}

// scanOutside four planes at a time: each lane works out its distance as
// dot() does. The greatest distance is the scan's, to the bit, but for its
// sign where it is a zero: there the scan decides. The search starts with
// the plane (hint) that parted the last point: the vertices of a shape that
// does not touch mostly lie above the same face.
f32 outsideConvex(const PolygonDirections::Set& set, const Vector4& point, f32 tolerance, size_t& hint) {
    if (hint < set.planes.size()) {
        const f32 first = dot(set.planes[hint].normal, point - set.planes[hint].point);
        if (!(first < tolerance)) return first;
    }
    const Lanes x = splat(point.x), y = splat(point.y), z = splat(point.z);
    Lanes greatest = splat(-FLT_MAX);
    for (size_t b = 0; b < set.planeBlocks.size(); ++b) {
        const PolygonDirections::PlaneBlock& block = set.planeBlocks[b];
        const Lanes distance =
            block.normalX * (x - block.pointX) + block.normalY * (y - block.pointY) + block.normalZ * (z - block.pointZ);
        if (const u32 beyond = laneBits(distance >= splat(tolerance))) {
            hint = 4 * b + static_cast<size_t>(std::countr_zero(beyond));
            return tolerance;
        }
        greatest = greater(distance, greatest);  // a distance that is not a number is passed over
    }
    const f32 outside = greatestLane(greatest)[0];
    return outside == 0.0f ? scanOutside(set.planes, point, tolerance) : outside;
}

// The vertices of shape that touch the other (lie within the tolerance of
// it, or inside it) become records of the pair out[first], but for those
// near a record from out[from] on, each measured along toShape, the normal
// from the other towards shape. outside(local) answers how far a point in
// the other's frame lies outside it. Both world placements are fresh.
template <class Outside>
void addTouchingVertices(GeometryPrimitive& shape, Primitive& other, const Vector4& toShape, bool shapeIsFirst,
                         size_t from, size_t first, ContactListVector& out, f32 tolerance, Outside outside) {
    const TransformLanes toWorld(shape.worldTransform);
    const TransformLanes toOther(other.inverseWorldTransform);
    // Taken out once: the records written below might alias them for all
    // the compiler knows.
    const Vector4* vertices = shape.geometry->getVertices();
    const u32 count = shape.geometry->getVertexCount();
    for (u32 i = 0; i < count; ++i) {
        const Vector4& vertex = vertices[i];
        const Lanes world = toWorld.place(lanesOf(vertex));
        const Vector4 p = vectorOf(world);
        const f32 d = outside(vectorOf(toOther.place(world)));
        if (!(d < tolerance)) continue;
        const Vector4 position = p - toShape * (0.5f * d);
        if (nearRecord(out, from, position, tolerance)) continue;
        Vector4 onOther;
        other.inverseWorldTransform.transformPoint(onOther, p - toShape * d);
        addRecord(out, out[first], position, d, shapeIsFirst ? vertex : onOther, shapeIsFirst ? onOther : vertex);
    }
}

// The touching vertices of one convex shape against another.
void addTouchingVertices(GeometryPrimitive& shape, GeometryPrimitive& other, bool shapeIsFirst, size_t from,
                         size_t first, ContactListVector& out, f32 tolerance) {
    const phTriangleStore& geometry = *other.geometry;
    if (geometry.getVertexCount() == 0) return;
    const PolygonDirections::Set& set = PolygonDirections::of(geometry);
    const Vector4 toShape = shapeIsFirst ? out[first].point.normal : -out[first].point.normal;
    size_t hint = set.planes.size();
    addTouchingVertices(shape, other, toShape, shapeIsFirst, from, first, out, tolerance,
                        [&](const Vector4& local) { return outsideConvex(set, local, tolerance, hint); });
}

// Whether the contact, seen along its normal, lies on or within the polygon
// of the records out[first..] that lie no more than twice margin farther
// apart than it does: inside a triangle of three of them, or within margin
// of the segment between two. (A corner just off the other's face is
// measured by how far it lies past the face's edge: it does not stand for a
// contact that touches. Twice the touching distance is the gap the holding
// still closes at the hold speed.)
bool coveredByRecords(const ContactListVector& out, size_t first, const ContactPoint& contact, f32 margin) {
    const Vector4 point = contact.position;
    const Vector4 normal = contact.normal;
    const auto near = [&](size_t r) { return out[r].point.distance <= contact.distance + 2.0f * margin; };
    const auto flat = [&](size_t r) {
        const Vector4 d = out[r].point.position - point;
        return d - normal * dot(normal, d);
    };
    const f32 marginSquared = margin * margin;
    for (size_t i = first; i < out.size(); ++i) {
        if (!near(i)) continue;
        const Vector4 a = flat(i);
        if (lengthSquared(a) <= marginSquared) return true;
        for (size_t j = i + 1; j < out.size(); ++j) {
            if (!near(j)) continue;
            const Vector4 b = flat(j);
            const Vector4 ab = b - a;
            const f32 along = lengthSquared(ab) > 0.0f ? std::clamp(-dot(a, ab) / lengthSquared(ab), 0.0f, 1.0f) : 0.0f;
            if (lengthSquared(a + ab * along) <= marginSquared) return true;
            for (size_t k = j + 1; k < out.size(); ++k) {
                if (!near(k)) continue;
                const Vector4 c = flat(k);
                // The point (the origin here) lies inside when it sees every
                // edge turn the same way as the triangle does.
                const f32 area = dot(cross(ab, c - a), normal);
                if (std::fabs(area) <= marginSquared) continue;
                const f32 sign = area > 0.0f ? 1.0f : -1.0f;
                if (sign * dot(cross(a, b), normal) >= 0.0f && sign * dot(cross(b, c), normal) >= 0.0f &&
                    sign * dot(cross(c, a), normal) >= 0.0f)
                    return true;
            }
        }
    }
    return false;
}

}  // namespace

bool ContactManifold::simplexJoins(const SimplexCache& simplex) {
    const Vector4* const* a = simplex.supportA;
    const Vector4* const* b = simplex.supportB;
    if (simplex.size == 2) return !(a[0] == a[1] && b[0] == b[1]);
    if (simplex.size != 3) return false;
    if (allEqual(a, 3) || allEqual(b, 3)) return true;
    return !allDifferent(a) && !allDifferent(b);
}

void ContactManifold::updateConvex(const PolygonHandle& a, const PolygonHandle& b, const SimplexCache& simplex,
                                   std::vector<ContactPoint>& stored, ContactListVector& out, f32 tolerance) {
    GeometryPrimitive& first = *a.primitive;
    GeometryPrimitive& second = *b.primitive;
    first.updateWorldTransform();
    second.updateWorldTransform();
    const f32 toleranceSquared = tolerance * tolerance;
    if (out.empty()) return;
    const size_t record = out.size() - 1;
    update(stored, out, tolerance, simplexJoins(simplex), [&](ContactPoint& contact) {
        Vector4 pA, pB;
        first.worldTransform.transformPoint(pA, contact.pointA);
        second.worldTransform.transformPoint(pB, contact.pointB);
        const f32 d2 = lengthSquared(pA - pB);
        if (!(d2 < toleranceSquared)) return false;
        const Vector4 mid = (pA + pB) * 0.5f;
        contact.position.set(mid.x, mid.y, mid.z);
        contact.distance = std::sqrt(d2);
        return true;
    });
    // The touching corners are found apart from the measured and stored
    // contacts, and those of them that corners as near surround are
    // dropped: a box lying on a face stands on its corners. (An interior
    // point of the face, resolved one contact at a time, took the whole of
    // an impulse off the middle and set the box turning; standing near a
    // corner, it kept that corner out, and the box tipped over the missing
    // corner.)
    const size_t corners = out.size();
    addTouchingVertices(first, second, true, corners, record, out, tolerance);
    addTouchingVertices(second, first, false, corners, record, out, tolerance);
    size_t kept = record;
    for (size_t r = record; r < corners; ++r)
        if (!coveredByRecords(out, corners, out[r].point, touchingDistance(tolerance))) out[kept++] = out[r];
    out.erase(out.begin() + static_cast<std::ptrdiff_t>(kept), out.begin() + static_cast<std::ptrdiff_t>(corners));
}

void ContactManifold::updatePlaneGeometry(GeometryPrimitive& geometry, PlanePrimitive& plane,
                                          std::vector<ContactPoint>& stored, ContactListVector& out, f32 tolerance) {
    refreshPlane(geometry, plane, stored, out, tolerance);
}

void ContactManifold::updatePlaneConvex(const PolygonHandle& handle, PlanePrimitive& plane,
                                        std::vector<ContactPoint>& stored, ContactListVector& out, f32 tolerance) {
    if (out.empty()) return;
    const size_t record = out.size() - 1;
    refreshPlane(*handle.primitive, plane, stored, out, tolerance);
    Vector4 n;
    plane.worldTransform.rotateVector(n, plane.normal);
    addTouchingVertices(*handle.primitive, plane, n, true, record, record, out, tolerance,
                        [&plane](const Vector4& local) { return dot(plane.normal, local) - plane.distance; });
}
