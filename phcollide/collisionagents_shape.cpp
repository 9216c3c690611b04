// Agents of shapes answered by the engine: heightfields measuring a
// geometry's vertices, and user-defined shapes.
#include <vector>

#include "phcollide/collisionagents.h"
#include "phcollide/geometryprimitive.h"
#include "phcollide/heightfieldprimitive.h"
#include "phcollide/heightfieldshape.h"
#include "phcollide/trianglestore.h"
#include "phcollide/userprimitive.h"

namespace CollisionAgents {

// Tests every vertex of g against the field in one batch, in the field's own frame. One vertex
// found inside ends the pair as a penetration with no contacts; otherwise each vertex nearer than
// the tolerance gives its own record.
void heightfieldVertices(CollisionDetector& detector, GeometryPrimitive* g, Primitive* h, AgentOutput& out) {
    HeightfieldPrimitive* field = static_cast<HeightfieldPrimitive*>(h);
    g->updateWorldTransform();
    field->updateWorldTransform();
    // Takes g's local points straight into the field's frame: inverse(field's world) x g's world.
    // Both world transforms must be current before this.
    Transform t;
    field->inverseWorldTransform.mul(t, g->worldTransform);
    const u32 n = g->geometry->getVertexCount();
    std::vector<Vector4> points(n);
    for (u32 i = 0; i < n; ++i) t.transformPoint(points[i], g->geometry->getVertex(i));
    std::vector<f32> distances(n);
    std::vector<Vector4> normals(n);
    if (field->heightfield->measurePoints(points.data(), n, detector.getTolerance(), distances.data(),
                                          normals.data())) {
        detector.reportPenetration(g, h, out.penetrations, out.phantoms);
        return;
    }
    if (g->phantom || h->phantom) return;
    for (u32 i = 0; i < n; ++i) {
        // Written as a negated less-than, so a distance that is not a number is skipped too.
        if (!(distances[i] < detector.getTolerance())) continue;
        ContactPoint point;
        point.distance = distances[i];
        field->worldTransform.rotateVector(point.normal, normals[i]);
        Vector4 vertex;
        g->getWorldVertex(vertex, i);
        // The position lies midway between vertex and surface: at distance 0.04 with the normal
        // straight up, it is 0.02 below the vertex.
        point.position = vertex - point.normal * (0.5f * distances[i]);
        point.position.w = vertex.w;
        recordContact(detector, g, h, point, out);
    }
}

// The callback alone decides the outcome, and the slot serves to merge the contacts it reports. A
// phantom on either side can still be reported as penetrating, but gives no contacts.
void userDefined(CollisionDetector& detector, Primitive* a, Primitive* b, AgentOutput& out) {
    ShapeCallback* shape = static_cast<UserPrimitive*>(a)->getCallback();
    bool penetrating = false;
    bool touching = false;
    std::vector<ContactPoint> reported;
    shape->collide(a, b, penetrating, touching, reported);
    if (!penetrating && !touching) return;
    ContactSlot& slot = contactSlot(detector, a, b);
    // The slot holds this step's contacts only.
    slot.contacts.clear();
    if (penetrating) detector.reportPenetration(a, b, out.penetrations, out.phantoms);
    if (a->phantom || b->phantom) return;
    // Contacts merge with those of this call only, since the slot was emptied above; the records
    // are copied out after the last merge.
    for (ContactPoint& contact : reported)
        if (detector.acceptContact(a, b, contact)) mergeContact(slot, contact);
    for (const ContactPoint& contact : slot.contacts) out.contacts.emplace_back(CollidablePair{a, b}, contact);
}

}  // namespace CollisionAgents
