#include "phcollide/contactmanifold.h"

#include <cmath>

#include "phcollide/geometryprimitive.h"
#include "phcollide/planeprimitive.h"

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
}

void ContactManifold::updatePlaneGeometry(GeometryPrimitive& geometry, PlanePrimitive& plane,
                                          std::vector<ContactPoint>& stored, ContactListVector& out, f32 tolerance) {
    refreshPlane(geometry, plane, stored, out, tolerance);
}

void ContactManifold::updatePlaneConvex(const PolygonHandle& handle, PlanePrimitive& plane,
                                        std::vector<ContactPoint>& stored, ContactListVector& out, f32 tolerance) {
    refreshPlane(*handle.primitive, plane, stored, out, tolerance);
}
