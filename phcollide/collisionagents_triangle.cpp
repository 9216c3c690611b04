// Convex polygon shapes against triangles: a heightfield's triangles under
// the shape's box, or the candidates a bounding-volume query finds in
// triangle geometry. Each pair keeps the contacts it stores in its slot and
// carries them with the bodies from step to step.
#include <vector>

#include "phcollide/collisionagents.h"
#include "phcollide/contactcore.h"
#include "phcollide/geometryprimitive.h"
#include "phcollide/heightfieldprimitive.h"
#include "phcollide/heightfieldshape.h"
#include "phcollide/kdop.h"
#include "phcollide/kdoptree.h"
#include "phcollide/moppqueries.h"
#include "phcollide/obb.h"
#include "phcollide/obbtree.h"
#include "phcollide/paircache.h"
#include "phcollide/trianglewalks.h"

namespace {

using namespace CollisionAgents;

// Support points compare by identity.
bool same(const Vector4* const* s, int i, int j) { return s[i] == s[j]; }
bool allSame3(const Vector4* const* s) { return same(s, 0, 1) && same(s, 1, 2); }
bool allDifferent3(const Vector4* const* s) { return !same(s, 0, 1) && !same(s, 1, 2) && !same(s, 0, 2); }

// Whether the simplex the measurement ended with lets its contact go straight
// to the records; otherwise it is stored in the slot (merged with a close
// one) and reported with the slot's contacts.
bool recordsAtOnce(const SimplexCache& s) {
    switch (s.size) {
        case 2: return same(s.supportA, 0, 1) && same(s.supportB, 0, 1);
        case 3:
            if (allSame3(s.supportA) || allSame3(s.supportB)) return false;
            return allDifferent3(s.supportA) || allDifferent3(s.supportB);
        default: return true;
    }
}

// Whether the records from first on give no friction (a side has none).
bool givesNoFriction(const ContactListVector& records, size_t first) {
    for (size_t i = first; i < records.size(); ++i)
        if (records[i].point.frictionA * records[i].point.frictionB > 0.0f) return false;
    return true;
}

// Where a triangle's index goes into its contact: not at all (heightfield
// triangles), before the material lookup, or only once the contact is
// accepted (MOPP hits).
enum class FeatureIndex { None, BeforeAccept, AfterAccept };

// One convex primitive against a run of triangles of another primitive.
class ConvexTriangleRun {
public:
    // The pair's slot, and its stored contacts refreshed with the current
    // placements: those whose witness points drifted apart are dropped.
    ConvexTriangleRun(CollisionDetector& detector, Primitive* a, Primitive* b, AgentOutput& out)
        : m_detector(detector), m_a(a), m_b(b), m_out(out), m_handle(polygonHandle(a)),
          m_slot(contactSlot(detector, a, b)), m_firstRecord(out.contacts.size()) {
        a->updateWorldTransform();
        b->updateWorldTransform();
        std::vector<ContactPoint>& stored = m_slot.contacts;
        for (size_t i = stored.size(); i-- > 0;) {
            ContactPoint& contact = stored[i];
            Vector4 onA, onB;
            a->worldTransform.transformPoint(onA, contact.pointA);
            b->worldTransform.transformPoint(onB, contact.pointB);
            if (lengthSquared(onA - onB) < m_slot.toleranceSquared) {
                const Vector4 mid = (onA + onB) * 0.5f;
                contact.position.set(mid.x, mid.y, mid.z);
                contact.distance = dot(onA - onB, contact.normal);
            } else {
                contact = stored.back();
                stored.pop_back();
            }
        }
    }

    // Measures one world triangle; false when it penetrates, which ends the
    // pair.
    bool measure(const Vector4 triangle[3], i32 triangleIndex, FeatureIndex where) {
        SimplexCache simplex;
        ContactPoint point;
        const f32 d = ContactCore::convexTriangle(m_handle, triangle, point, simplex);
        if (d < 0.0f) {
            // The documented rule leaves the records of the triangles measured
            // before in the list. Here a pair let through overlapping drops
            // them when they give no friction, and rests on the contacts
            // measured across the overlap: a frictionless box hovering a hair
            // above flat triangles, one of which rounding found overlapping,
            // rested on the single points of its face that the others found
            // nearest, off its centre, and tipped and rocked at 0.2 rad/s for
            // good. Records with friction stay as documented: the races were
            // tuned and recorded with them.
            if (m_detector.isTolerated(CollidablePair{m_a, m_b}) && givesNoFriction(m_out.contacts, m_firstRecord))
                m_out.contacts.resize(m_firstRecord);
            penetrates(m_detector, m_a, m_b, m_out, triangle);
            return false;
        }
        if (!(d < m_detector.getTolerance()) || m_a->phantom || m_b->phantom) return true;
        // The triangle's witness point rides with b from now on.
        m_b->inverseWorldTransform.transformPointInPlace(point.pointB);
        if (where == FeatureIndex::BeforeAccept) point.featureB = triangleIndex;
        if (!m_detector.acceptContact(m_a, m_b, point)) return true;
        if (where == FeatureIndex::AfterAccept) point.featureB = triangleIndex;
        if (recordsAtOnce(simplex))
            m_out.contacts.emplace_back(CollidablePair{m_a, m_b}, point);
        else
            mergeContact(m_slot, point);
        return true;
    }

    // After the last triangle: the slot's contacts become records.
    void finish() {
        if (m_a->phantom || m_b->phantom) return;
        for (const ContactPoint& contact : m_slot.contacts)
            m_out.contacts.emplace_back(CollidablePair{m_a, m_b}, contact);
    }

private:
    CollisionDetector& m_detector;
    Primitive* m_a;
    Primitive* m_b;
    AgentOutput& m_out;
    PolygonHandle m_handle;
    ContactSlot& m_slot;
    // Where the pair's records begin in the list.
    size_t m_firstRecord;
};

// b's triangle through b's world placement.
void worldTriangle(GeometryPrimitive* b, const IndexTriangle& t, Vector4 out[3]) {
    for (int k = 0; k < 3; ++k) b->worldTransform.transformPoint(out[k], b->geometry->getVertex(t.indices[k]));
}

// The convex primitive's box in its own frame: its OBB, or without one a box
// of half its world box's size at its origin, along its axes.
Obb convexBox(GeometryPrimitive* a) {
    if (a->obb) return *a->obb;
    Obb box;
    box.halfExtents = (a->worldAabb.max - a->worldAabb.min) * 0.5f;
    return box;
}

}  // namespace

namespace CollisionAgents {

void heightfieldTriangles(HeightfieldPrimitive* field, const Aabb& worldBox, std::vector<Vector4>& vertices,
                          std::vector<IndexTriangle>& triangles) {
    field->updateWorldTransform();
    Aabb box = worldBox;
    box.transform(field->inverseWorldTransform);
    field->heightfield->collectTriangles(box, vertices, triangles);
    for (Vector4& v : vertices) field->worldTransform.transformPointInPlace(v);
}

bool triangleCorners(const std::vector<Vector4>& vertices, const IndexTriangle& triangle, Vector4 corners[3]) {
    // The shape's answer is not trusted to stay within its vertices.
    for (int k = 0; k < 3; ++k) {
        if (triangle.indices[k] >= vertices.size()) return false;
        corners[k] = vertices[triangle.indices[k]];
    }
    return true;
}

void convexHeightfieldTriangles(CollisionDetector& detector, Primitive* a, Primitive* b, AgentOutput& out) {
    std::vector<Vector4> vertices;
    std::vector<IndexTriangle> triangles;
    heightfieldTriangles(static_cast<HeightfieldPrimitive*>(b), a->worldAabb, vertices, triangles);
    if (triangles.empty()) return;
    ConvexTriangleRun run(detector, a, b, out);
    for (const IndexTriangle& t : triangles) {
        Vector4 corners[3];
        if (!triangleCorners(vertices, t, corners)) continue;
        if (!run.measure(corners, -1, FeatureIndex::None)) return;
    }
    run.finish();
}

void convexGeometry(CollisionDetector& detector, Primitive* a, Primitive* b, AgentOutput& out) {
    GeometryPrimitive* convex = static_cast<GeometryPrimitive*>(a);
    GeometryPrimitive* mesh = static_cast<GeometryPrimitive*>(b);
    if (!mesh->mopp && !mesh->kdop && !mesh->obbTree) return;
    convex->updateWorldTransform();
    mesh->updateWorldTransform();
    const f32 tolerance = detector.getTolerance();
    const Obb box = convexBox(convex);
    Transform inMesh;  // a's frame inside b's
    mesh->inverseWorldTransform.mul(inMesh, convex->worldTransform);
    const phTriangleStore& geometry = *mesh->geometry;

    if (mesh->mopp) {
        MoppHitEntry buffer[128];
        PhysicsArray<MoppHitEntry> hits(buffer, 128);
        Transform placed;
        inMesh.mul(placed, box.transform);
        MoppObbQuery::collect(*mesh->mopp, placed, box.halfExtents, tolerance, hits);
        if (hits.isEmpty()) return;
        ConvexTriangleRun run(detector, a, b, out);
        for (const MoppHitEntry& hit : hits) {
            if (hit.primitiveId >= geometry.getTriangleCount()) continue;
            Vector4 corners[3];
            worldTriangle(mesh, geometry.getTriangle(hit.primitiveId), corners);
            if (!run.measure(corners, static_cast<i32>(hit.primitiveId), FeatureIndex::AfterAccept)) return;
        }
        run.finish();
        return;
    }

    TriangleRefList candidates;
    if (mesh->kdop) {
        if (!mesh->kdop->root) return;
        Kdop q;
        Kdop::fromOrientedBox(q, box, inMesh, tolerance);
        KdopTree::queryOverlaps(q, candidates, mesh->kdop->root);
    } else {
        if (!mesh->obbTree->root) return;
        // The tree's root box placed in the frame of a's box.
        Transform boxInverse, toMesh, placed;
        box.transform.getInverse(boxInverse);
        boxInverse.mul(toMesh, convex->inverseWorldTransform);
        toMesh.mul(placed, mesh->worldTransform);
        placed.mul(placed, mesh->obbTree->root->relative);
        obbTreeBoxQuery(box.halfExtents, mesh->obbTree->root, placed, candidates, tolerance);
    }
    if (candidates.empty()) return;
    ConvexTriangleRun run(detector, a, b, out);
    for (const IndexTriangle* t : candidates) {
        Vector4 corners[3];
        worldTriangle(mesh, *t, corners);
        if (!run.measure(corners, static_cast<i32>(t - geometry.getTriangles()), FeatureIndex::BeforeAccept)) return;
    }
    run.finish();
}

}  // namespace CollisionAgents
