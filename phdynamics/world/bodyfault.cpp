/*
 * Tests masses, poses, velocities and shapes and answers with the first fault found, as a string
 * literal that the caller must not free. ofBody and ofPrimitive chain the smaller checks, and
 * refuse turns their answer into a warning and a bool, so a caller can wrap a check in refuse and
 * stop on true. Finiteness is tested before sizes are compared, because NaN makes a comparison
 * false and would slip past.
 */
#include "phdynamics/world/bodyfault.h"

#include <cmath>
#include <cstdio>

#include "phbase/math/transformlanes.h"
#include "phbase/system/errorreport.h"
#include "phcollide/trianglestore.h"
#include "phdynamics/world/rigidbody.h"

namespace {

bool finite(const Vector4& v) { return allFinite(lanesOf(v)); }

bool finite(const Transform& t) {
    for (f32 v : t.rotation)
        if (!std::isfinite(v)) return false;
    for (f32 v : t.translation)
        if (!std::isfinite(v)) return false;
    return true;
}

// Whether the points span an area: not all on one line, within a millionth
// of their spread. Flat geometry is sound: its mass properties are those of
// the box of its vertices.
bool spansArea(const Vector4* points, u32 count) {
    // Starting below zero lets even a distance of 0 be chosen, and on a tie the first point stays.
    // At least one point is needed, which ofGeometry makes sure of.
    auto farthest = [&](auto distance) {
        u32 best = 0;
        f32 most = -1.0f;
        for (u32 i = 0; i < count; ++i) {
            const f32 d = distance(points[i]);
            if (d > most) most = d, best = i;
        }
        return points[best];
    };
    const Vector4 a = points[0];
    // The point farthest from a sets the line, and c is then the point farthest from that line.
    const Vector4 b = farthest([&](const Vector4& p) { return lengthSquared(p - a); });
    const f32 spread = length(b - a);
    const Vector4 c = farthest([&](const Vector4& p) { return lengthSquared(cross(b - a, p - a)); });
    // The cross product's length is the spread times c's distance from the line, so the test
    // compares that distance with a millionth of the spread. For a spread of 10 the bound is
    // 0.0001, met by a c more than 0.00001 off the line. If the points coincide, both sides are 0
    // and the answer is false.
    return length(cross(b - a, c - a)) > 1e-6f * spread * spread;
}

const char* ofGeometry(const phTriangleStore* geometry, f32 mass) {
    if (!geometry || geometry->getVertexCount() == 0) return "the geometry has no vertices";
    for (u32 i = 0; i < geometry->getVertexCount(); ++i)
        if (!finite(geometry->getVertex(i))) return "a vertex of the geometry is not finite";
    // A fixed body needs no inertia, so with mass 0 a line or a single point passes.
    if (mass > 0.0f && !spansArea(geometry->getVertices(), geometry->getVertexCount()))
        return "the geometry of a body with mass lies on one line";
    return nullptr;
}

}  // namespace

namespace BodyFault {

const char* ofMass(f32 mass) {
    if (!std::isfinite(mass)) return "the mass is not finite";
    if (mass < 0.0f) return "the mass is negative";
    return nullptr;
}

const char* ofPose(const Vector4& position, const Quaternion& rotation) {
    if (!finite(position)) return "the position is not finite";
    const f32 q[4] = {rotation.w, rotation.x, rotation.y, rotation.z};
    for (f32 v : q)
        if (!std::isfinite(v)) return "the rotation is not finite";
    // Only an exact zero is refused; a rotation that is not of unit length passes.
    if (q[0] == 0.0f && q[1] == 0.0f && q[2] == 0.0f && q[3] == 0.0f) return "the rotation is a zero quaternion";
    return nullptr;
}

const char* ofVelocities(const Vector4& linear, const Vector4& angular) {
    if (!finite(linear)) return "the linear velocity is not finite";
    if (!finite(angular)) return "the angular velocity is not finite";
    // The limit itself is still accepted, here and for the angular speed.
    if (length(linear) > kMaxLinearSpeed) return "the linear velocity is above 10000 m/s";
    if (length(angular) > kMaxAngularSpeed) return "the angular velocity is above 1000 rad/s";
    return nullptr;
}

const char* ofBody(const RigidBody& body) {
    // A body whose primitive was refused has nothing to collide with: it
    // would fall through every floor for ever.
    if (body.getPrimitiveCount() == 0) return "it has no collision primitive";
    // The pose is judged before the velocities, so a body with faults in both reports the pose.
    if (const char* fault = ofPose(body.position, body.rotation)) return fault;
    return ofVelocities(body.linearVelocity, body.angularVelocity);
}

const char* ofPrimitive(const PrimitiveDescriptor& d) {
    if (const char* fault = ofMass(d.mass)) return fault;
    if (!finite(d.localTransform)) return "the placement is not finite";
    switch (d.type) {
    case PrimitiveDescriptor::SPHERE:
        if (!std::isfinite(d.radius)) return "the sphere's radius is not finite";
        if (!(d.radius > 0.0f)) return "the sphere's radius is not above 0";
        return nullptr;
    case PrimitiveDescriptor::GEOMETRY:
        return ofGeometry(d.geometry, d.mass);
    case PrimitiveDescriptor::PLANE: {
        // A descriptor without a plane is not a fault here.
        if (!d.plane) return nullptr;
        const Vector4 n(d.plane->normal[0], d.plane->normal[1], d.plane->normal[2]);
        if (!finite(n) || !std::isfinite(d.plane->distance)) return "the plane is not finite";
        // The normal need not be of unit length, only different from zero.
        if (lengthSquared(n) == 0.0f) return "the plane's normal is zero";
        return nullptr;
    }
    // Other types are judged by mass and placement alone.
    default:
        return nullptr;
    }
}

bool refuse(const char* reason) {
    // Null means there is nothing to report, so the result of a check can be passed in directly.
    if (!reason) return false;
    char line[160];
    // Text that does not fit is cut: after the 19 characters of the prefix, 140 remain for the
    // reason.
    std::snprintf(line, sizeof line, "a body is refused: %s", reason);
    ErrorReport::reportWarning("Warning", line, __FILE__, __LINE__);
    return true;
}

}  // namespace BodyFault
