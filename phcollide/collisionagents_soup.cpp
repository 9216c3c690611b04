// Two triangle geometries: candidate triangle pairs from walking their
// bounding volumes together, each pair measured by its closest points. Two
// soups that touch anywhere are penetrating, phantom or not.
#include "phcollide/collisionagents.h"
#include "phcollide/contactcore.h"
#include "phcollide/geometryprimitive.h"
#include "phcollide/kdoptree.h"
#include "phcollide/obbtree.h"
#include "phcollide/trianglewalks.h"

namespace {

using namespace CollisionAgents;

// The candidate pairs of one walk: the first side's triangles by reference
// or as MOPP hits, the second's by reference.
struct CandidatePairs {
    // Entry i of second pairs with entry i of first, or of hits when fromMopp is set, so the lists
    // must grow in step.
    TriangleRefList first;
    MoppHitEntry buffer[128];
    PhysicsArray<MoppHitEntry> hits{buffer, 128};
    TriangleRefList second;
    bool fromMopp = false;

    // Taken from second because it is the one list filled in both modes.
    size_t size() const { return second.size(); }
};

// Contacts closer than this fraction of the tolerance squared to any contact
// already found are left out.
constexpr f32 kCrowding = 0.001f;

bool crowded(const ContactListVector& contacts, const Vector4& position, f32 tolerance) {
    // Compared with squared lengths: at tolerance 0.1 the limit is 0.00001, which leaves out
    // positions closer than about 0.0032.
    const f32 limit = kCrowding * tolerance * tolerance;
    // Scans the whole list the caller passed in, so records already there from other pairs count
    // as well.
    for (const ContactList& record : contacts)
        if (lengthSquared(record.point.position - position) < limit) return true;
    return false;
}

// Measures the candidates in order until one overlaps. Needs the world transforms of both sides up
// to date. The records name the pair as first and second, which is not the agent's a and b when
// the caller swapped the sides to suit the walk.
void measurePairs(CollisionDetector& detector, GeometryPrimitive* first, GeometryPrimitive* second,
                  const CandidatePairs& pairs, AgentOutput& out) {
    const f32 tolerance = detector.getTolerance();
    const phTriangleStore& g1 = *first->geometry;
    const phTriangleStore& g2 = *second->geometry;
    // One record is reused for all pairs; each measurement writes its result into the same point.
    ContactList record(CollidablePair{first, second}, ContactPoint{});
    for (size_t i = 0; i < pairs.size(); ++i) {
        const IndexTriangle* t1 = nullptr;
        if (pairs.fromMopp) {
            const u32 id = pairs.hits[static_cast<i32>(i)].primitiveId;
            // The id comes from the MOPP, not from the triangle store, so it is checked before it
            // is used as an index.
            if (id >= g1.getTriangleCount()) continue;
            t1 = &g1.getTriangle(id);
        } else {
            t1 = pairs.first[i];
            // The difference of pointers is the triangle's index, which holds only while the
            // references point into the store's own array. MOPP pairs get no index here.
            record.point.featureA = static_cast<i32>(t1 - g1.getTriangles());
            record.point.featureB = static_cast<i32>(pairs.second[i] - g2.getTriangles());
        }
        const f32 d = ContactCore::triangleTriangle(g1.getVertices(), *t1, first->worldTransform, g2.getVertices(),
                                                    *pairs.second[i], second->worldTransform, record.point);
        // Tested before the phantom flags, so phantoms are listed as penetrating too. Contacts
        // recorded for earlier candidates stay in the list.
        if (d == ContactCore::OVERLAP) {
            out.penetrations.pushBack({first, second});
            return;
        }
        if (!(d < tolerance) || first->phantom || second->phantom) continue;
        // Crowding is tested before acceptContact, so a point that is left out never reaches the
        // detector.
        if (crowded(out.contacts, record.point.position, tolerance)) continue;
        if (detector.acceptContact(first, second, record.point)) out.contacts.push_back(record);
    }
}

// A tree can exist without a root; the walks start from the root and must not be called then.
bool hasObbTree(const GeometryPrimitive* g) { return g->obbTree && g->obbTree->root; }
bool hasKdop(const GeometryPrimitive* g) { return g->kdop && g->kdop->root; }

// inverse(first's world) x second's world.
Transform secondInFirst(GeometryPrimitive* first, GeometryPrimitive* second) {
    Transform out;
    first->inverseWorldTransform.mul(out, second->worldTransform);
    return out;
}

void obbTreePair(CollisionDetector& detector, GeometryPrimitive* first, GeometryPrimitive* second, AgentOutput& out) {
    CandidatePairs pairs;
    const Transform inFirst = secondInFirst(first, second);
    // Builds inverse(first root box) x inverse(first's world) x second's world x second root box,
    // which places the second root box in the frame of the first. The last step writes into its
    // own left operand, so mul has to allow that.
    Transform rootInverse, relative;
    first->obbTree->root->relative.getInverse(rootInverse);
    rootInverse.mul(relative, inFirst);
    relative.mul(relative, second->obbTree->root->relative);
    obbTreePairWalk(first->obbTree->root, second->obbTree->root, relative, pairs.first, pairs.second,
                    detector.getTolerance());
    measurePairs(detector, first, second, pairs, out);
}

void moppObbTree(CollisionDetector& detector, GeometryPrimitive* first, GeometryPrimitive* second, AgentOutput& out) {
    if (!first->mopp || !hasObbTree(second)) return;
    CandidatePairs pairs;
    pairs.fromMopp = true;
    // The first side has no root box to undo here, so the second's root box is placed in the first
    // geometry's frame.
    Transform placed = secondInFirst(first, second);
    placed.mul(placed, second->obbTree->root->relative);
    moppObbTreeWalk(*first->mopp, second->obbTree->root, placed, pairs.hits, pairs.second, detector.getTolerance());
    measurePairs(detector, first, second, pairs, out);
}

void kdopObbTree(CollisionDetector& detector, GeometryPrimitive* first, GeometryPrimitive* second, AgentOutput& out) {
    if (!hasKdop(first) || !hasObbTree(second)) return;
    CandidatePairs pairs;
    kdopObbTreeWalk(first->kdop->root, second->obbTree->root, secondInFirst(first, second), pairs.first, pairs.second,
                    detector.getTolerance());
    measurePairs(detector, first, second, pairs, out);
}

}  // namespace

namespace CollisionAgents {

// Picks one walk by the volumes the two sides carry, and every walk needs an OBB tree on at least
// one side. Two OBB trees win over everything else, a MOPP is used only when neither side has a
// k-DOP tree, and a pair that fits no branch gives no output.
void geometryGeometry(CollisionDetector& detector, Primitive* a, Primitive* b, AgentOutput& out) {
    GeometryPrimitive* ga = static_cast<GeometryPrimitive*>(a);
    GeometryPrimitive* gb = static_cast<GeometryPrimitive*>(b);
    // The walks and measurePairs read the world and inverse world transforms without refreshing
    // them.
    ga->updateWorldTransform();
    gb->updateWorldTransform();
    if (ga->obbTree && gb->obbTree) {
        // A tree without a root ends the pair with nothing; no other volume is tried.
        if (hasObbTree(ga) && hasObbTree(gb)) obbTreePair(detector, ga, gb, out);
    } else if (!ga->kdop && !gb->kdop) {
        if (ga->mopp && gb->obbTree)
            moppObbTree(detector, ga, gb, out);
        else if (gb->mopp && ga->obbTree)
            moppObbTree(detector, gb, ga, out);
    } else if (ga->kdop && gb->obbTree) {
        kdopObbTree(detector, ga, gb, out);
    } else if (gb->kdop && ga->obbTree) {
        // The sides are swapped so that the k-DOP tree comes first; the records then name gb
        // before ga.
        kdopObbTree(detector, gb, ga, out);
    }
}

}  // namespace CollisionAgents
