#include "phcollide/contactgraph.h"

#include "phcollide/collisionbody.h"
#include "phcollide/primitive.h"

namespace {

CollisionBody* bodyOf(const Primitive* collidable) { return collidable ? collidable->body : nullptr; }

// A sleeping body is held still as a fixed one is.
bool isMovable(const CollisionBody* body) { return body && body->takesImpulses(); }

}  // namespace

ContactGraph::ContactGraph(const ContactListVector& records)
    : m_records(records), m_nodes(static_cast<u32>(2 * records.size())) {
    PhysicsArray<UnionFind::Edge> edges;
    edges.reserve(static_cast<u32>(records.size()));
    // The records of one pair come one after another: the pair's edge is
    // found once for them all.
    const CollisionBody* lastA = nullptr;
    const CollisionBody* lastB = nullptr;
    UnionFind::Edge edge{-1, -1};
    for (const ContactList& record : records) {
        CollisionBody* a = bodyOf(record.first);
        CollisionBody* b = bodyOf(record.second);
        if (edge.a < 0 || a != lastA || b != lastB) {
            edge = edgeOf(a, b);
            lastA = a;
            lastB = b;
        }
        edges.pushBack(edge);
    }
    m_unionFind.build(edges, m_nodeCount);
}

UnionFind::Edge ContactGraph::edgeOf(const CollisionBody* a, const CollisionBody* b) {
    // A contact with an immovable body links nothing: it stays with the
    // movable one alone (with the second body when neither moves).
    const i32 na = nodeOf(a);
    const i32 nb = nodeOf(b);
    const i32 first = isMovable(a) ? na : nb;
    return {first, isMovable(b) ? nb : first};
}

i32 ContactGraph::nodeOf(const CollisionBody* body) {
    const i64 key = KeyIndex::keyOf(body);
    i32 node = m_nodes.find(key);
    if (node < 0) {
        node = m_nodeCount++;
        m_nodes.insert(key, node);
    }
    return node;
}

bool ContactGraph::reorderRecords(ContactListVector& target) {
    if (!m_unionFind.nextGroup(m_group)) return false;
    target.clear();
    for (i32 edge : m_group) target.push_back(m_records[static_cast<size_t>(edge)]);
    return true;
}
