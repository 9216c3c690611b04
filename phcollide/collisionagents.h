#pragma once
// The collision agents of the narrowphase: each measures one pair of
// collidables of its kind and appends what it finds to the detector's
// result lists (penetrating pairs, phantom pairs, contact records).
#include <vector>

#include "phcollide/collisiondetector.h"
#include "phcollide/support.h"
#include "phcollide/trianglestore.h"

struct Aabb;
class GeometryPrimitive;
class HeightfieldPrimitive;
class Primitive;
struct ContactSlot;

// The three lists an agent writes to.
struct AgentOutput {
    CollidablePairList& penetrations;
    CollidablePairList& phantoms;
    ContactListVector& contacts;
};

namespace CollisionAgents {

// What a measured distance d decides on its own: nothing at or beyond the
// tolerance (or when d is not a number); below the detector's penetration
// threshold (a hair below 0) the pair is reported as penetrating; nothing
// when a side is a phantom. True leaves a contact to be recorded.
bool isContact(CollisionDetector& detector, Primitive* a, Primitive* b, f32 d, AgentOutput& out);
// The pair penetrates: it is reported as penetrating. The documented rule
// records no contact for a penetrating pair, and the detector then drops a
// tolerated pair (one bisection could not take apart) from its penetrations
// without any other report. Here a tolerated pair also gets a contact of
// negative distance, measured against triangle (three world corners) when
// b's geometry gave one: the resolver pushes along it until the shapes
// part. Ignoring a tolerated penetration let a body sink through the ground
// it was placed on.
void penetrates(CollisionDetector& detector, Primitive* a, Primitive* b, AgentOutput& out,
                const Vector4* triangle = nullptr);
// Appends the record (a, b, point) when acceptContact, asked with (a, b),
// agrees.
bool recordContact(CollisionDetector& detector, Primitive* a, Primitive* b, ContactPoint& point, AgentOutput& out);
// Both steps for a point whose distance the core measured.
bool applyContactRule(CollisionDetector& detector, Primitive* a, Primitive* b, ContactPoint& point, f32 d,
                      AgentOutput& out);
// Stores a contact in a contact slot: it replaces the first stored contact
// close to it with a similar normal, or is appended.
void mergeContact(ContactSlot& slot, const ContactPoint& contact);
// The pair's contact slot, set up afresh when it is new.
ContactSlot& contactSlot(CollisionDetector& detector, Primitive* a, Primitive* b);
// The heightfield's triangles under a world box, their vertices taken to the
// world.
void heightfieldTriangles(HeightfieldPrimitive* field, const Aabb& worldBox, std::vector<Vector4>& vertices,
                          std::vector<IndexTriangle>& triangles);
// The corners of one of those triangles; false when it names a vertex the
// shape did not give.
bool triangleCorners(const std::vector<Vector4>& vertices, const IndexTriangle& triangle, Vector4 corners[3]);
// A convex polygon side as the support searches start on it: at the first
// vertex of the geometry's first triangle.
PolygonHandle polygonHandle(Primitive* primitive);

// Agents by pair kind, a being the side with the greater type code.
void sphereSphere(CollisionDetector& detector, Primitive* a, Primitive* b, AgentOutput& out);
void spherePlane(CollisionDetector& detector, Primitive* a, Primitive* b, AgentOutput& out);
void sphereConvex(CollisionDetector& detector, Primitive* a, Primitive* b, AgentOutput& out);
void sphereHeightfield(CollisionDetector& detector, Primitive* a, Primitive* b, AgentOutput& out);
void planeGeometry(CollisionDetector& detector, Primitive* a, Primitive* b, AgentOutput& out);
void convexPlane(CollisionDetector& detector, Primitive* a, Primitive* b, AgentOutput& out);
void convexConvex(CollisionDetector& detector, Primitive* a, Primitive* b, AgentOutput& out);
// The geometry's vertices measured by the heightfield's shape; records are
// (geometry, heightfield).
void heightfieldVertices(CollisionDetector& detector, GeometryPrimitive* geometry, Primitive* heightfield,
                         AgentOutput& out);
void userDefined(CollisionDetector& detector, Primitive* a, Primitive* b, AgentOutput& out);

// Triangle geometry against triangle geometry, convex shapes, spheres and
// heightfield triangles.
void geometryGeometry(CollisionDetector& detector, Primitive* a, Primitive* b, AgentOutput& out);
void convexGeometry(CollisionDetector& detector, Primitive* a, Primitive* b, AgentOutput& out);
void sphereGeometry(CollisionDetector& detector, Primitive* a, Primitive* b, AgentOutput& out);
void convexHeightfieldTriangles(CollisionDetector& detector, Primitive* a, Primitive* b, AgentOutput& out);

}  // namespace CollisionAgents
