// A sphere against triangle geometry: the candidates of the geometry's
// bounding volume (or all its triangles, in a shuffled order) measured one by
// one; contacts on edges and corners shared with a neighbouring candidate
// that would push the sphere into the mesh are left out.
#include "base/crand.h"
#include "phcollide/collisionagents.h"
#include "phcollide/collisionbody.h"
#include "phcollide/contactcore.h"
#include "phcollide/geometryprimitive.h"
#include "phcollide/kdop.h"
#include "phcollide/kdoptree.h"
#include "phcollide/moppqueries.h"
#include "phcollide/obbtree.h"
#include "phcollide/sphereprimitive.h"
#include "phcollide/trianglewalks.h"

namespace {

using namespace CollisionAgents;

// Exchanges every entry k >= 1 with one below it, drawn from the shared C
// runtime generator in 15-bit pieces.
void shuffle(TriangleRefList& list) {
    // Takes one draw for each entry after the first, so a list of n triangles advances the shared
    // generator by n - 1 and an empty list leaves it alone. The remainder keeps j below k, so
    // entry k always trades places with an earlier one.
    for (size_t k = 1; k < list.size(); ++k) {
        u64 r = static_cast<u32>(Crt_Rand()) & 0x7FFFu;
        u64 bound = 0x7FFF;
        while (bound < k) {
            bound = bound * 0x8000u + 0x7FFF;
            r = r * 0x8000u + 0x7FFF;
        }
        const u32 j = static_cast<u32>(r) % static_cast<u32>(k);
        std::swap(list[k], list[j]);
    }
}

// The outcome of one candidate for the agent.
enum class Step { Next, Record, End };

// Holds what stays the same over one sphere and mesh pair while the agent feeds it candidates. The
// mesh's world transform must be current before measure is called; the sphere's is refreshed on
// construction.
class SphereTriangleRun {
public:
    SphereTriangleRun(CollisionDetector& detector, SpherePrimitive* a, GeometryPrimitive* b, AgentOutput& out)
        : m_detector(detector), m_a(a), m_b(b), m_out(out) {
        a->updateWorldTransform();
        m_centre = a->worldTransform.getTranslation();
    }

    // Measures triangle number index; Record leaves a contact in point for
    // the feature check.
    Step measure(u32 index, ContactPoint& point, u8& feature) {
        // The index is not checked here, so the caller must keep it below the triangle count.
        const IndexTriangle& t = m_b->geometry->getTriangle(index);
        Vector4 corners[3];
        for (int k = 0; k < 3; ++k) m_b->worldTransform.transformPoint(corners[k], m_b->geometry->getVertex(t.indices[k]));
        feature = 0;
        const f32 d = ContactCore::sphereTriangle(corners, m_centre, m_a->radius, point, feature,
                                                  m_detector.getTolerance());
        // Set before acceptContact, so that the material lookup can see which triangle was hit.
        point.featureB = static_cast<i32>(index);
        // An overlap counts for phantoms too, so it is tested before their flags. End tells the
        // agent to drop the remaining candidates; contacts recorded before are not taken back
        // here.
        if (d < 0.0f) {
            penetrates(m_detector, m_a, m_b, m_out, corners);
            return Step::End;
        }
        if (m_a->phantom || m_b->phantom || !(d < m_detector.getTolerance())) return Step::Next;
        return m_detector.acceptContact(m_a, m_b, point) ? Step::Record : Step::Next;
    }

    void record(const ContactPoint& point) { m_out.contacts.emplace_back(CollidablePair{m_a, m_b}, point); }

private:
    CollisionDetector& m_detector;
    SpherePrimitive* m_a;
    GeometryPrimitive* m_b;
    AgentOutput& m_out;
    Vector4 m_centre;
};

}  // namespace

namespace CollisionAgents {

// Gathers candidates from one source, then measures each and records it if its feature passes the
// check. The MOPP and the k-DOP tree serve fixed bodies only; a moving mesh, or one without a
// body, uses its OBB tree or else all its triangles.
void sphereGeometry(CollisionDetector& detector, Primitive* a, Primitive* b, AgentOutput& out) {
    SpherePrimitive* sphere = static_cast<SpherePrimitive*>(a);
    GeometryPrimitive* mesh = static_cast<GeometryPrimitive*>(b);
    const phTriangleStore& geometry = *mesh->geometry;
    const f32 tolerance = detector.getTolerance();
    mesh->updateWorldTransform();
    Vector4 c0;
    // The centre of the sphere's world box, in the mesh's frame. The box is read as it stands, so
    // it must already match the sphere's pose.
    mesh->inverseWorldTransform.transformPoint(c0, (sphere->worldAabb.min + sphere->worldAabb.max) * 0.5f);
    const bool fixed = mesh->body && mesh->body->isFixed();

    if (fixed && mesh->mopp) {
        MoppHitEntry buffer[128];
        PhysicsArray<MoppHitEntry> hits(buffer, 128);
        // The search radius reaches two tolerances past the surface: radius 0.5 and tolerance 0.1
        // give 0.7. The hits between one and two tolerances make no contacts but still take part
        // in the feature check as neighbours.
        const f32 query[4] = {c0.x, c0.y, c0.z, sphere->radius + 2.0f * tolerance};
        MoppSphereQuery::collect(*mesh->mopp, query, hits);
        SphereTriangleRun run(detector, sphere, mesh, out);
        for (const MoppHitEntry& hit : hits) {
            if (hit.primitiveId >= geometry.getTriangleCount()) continue;
            ContactPoint point;
            u8 feature = 0;
            const Step step = run.measure(hit.primitiveId, point, feature);
            if (step == Step::End) return;
            // The check gets the complete hit list, not just the hits measured so far, so its
            // answer does not depend on how far the loop has come.
            if (step == Step::Record &&
                ContactCore::isFeatureValid(point, geometry.getTriangle(hit.primitiveId), geometry.getVertices(),
                                            feature, hits, geometry.getTriangles(), geometry.getTriangleCount(),
                                            mesh->worldTransform))
                run.record(point);
        }
        return;
    }

    TriangleRefList candidates;
    if (fixed && mesh->kdop) {
        // Without a root the candidates stay empty and the pair gives nothing; the OBB tree is not
        // tried instead.
        if (mesh->kdop->root) {
            Kdop q;
            const f32 centre[4] = {c0.x, c0.y, c0.z, 0.0f};
            Kdop::fromSphere(q, centre, sphere->radius, tolerance);
            KdopTree::queryOverlaps(q, candidates, mesh->kdop->root);
        }
    } else if (mesh->obbTree) {
        if (mesh->obbTree->root) {
            // The inverse transform is needed below, before the run's constructor would refresh
            // it.
            sphere->updateWorldTransform();
            // A sphere's box has the same size in any orientation, so the half extents of the
            // world box also serve in the sphere's own frame.
            const Vector4 half = (sphere->worldAabb.max - sphere->worldAabb.min) * 0.5f;
            Transform placed;
            // Places the tree's root box in the sphere's frame: inverse(sphere's world) x mesh's
            // world x root box.
            sphere->inverseWorldTransform.mul(placed, mesh->worldTransform);
            placed.mul(placed, mesh->obbTree->root->relative);
            obbTreeBoxQuery(half, mesh->obbTree->root, placed, candidates, tolerance);
        }
    } else {
        // With no usable volume every triangle is measured. The shuffled order decides which
        // overlapping triangle ends the pair and how the contacts are ordered.
        candidates.reserve(geometry.getTriangleCount());
        for (u32 i = 0; i < geometry.getTriangleCount(); ++i) candidates.push_back(&geometry.getTriangle(i));
        shuffle(candidates);
    }
    SphereTriangleRun run(detector, sphere, mesh, out);
    for (const IndexTriangle* t : candidates) {
        ContactPoint point;
        u8 feature = 0;
        // Candidates point into the geometry's triangle array, so the pointer difference is the
        // index that measure expects.
        const Step step = run.measure(static_cast<u32>(t - geometry.getTriangles()), point, feature);
        if (step == Step::End) return;
        if (step == Step::Record &&
            ContactCore::isFeatureValid(point, *t, geometry.getVertices(), feature, candidates, mesh->worldTransform))
            run.record(point);
    }
}

}  // namespace CollisionAgents
