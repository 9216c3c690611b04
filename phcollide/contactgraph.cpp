#include "phcollide/contactgraph.h"

#include "phcollide/collisionbody.h"
#include "phcollide/primitive.h"

namespace {

CollisionBody* bodyOf(const Primitive* collidable) { return collidable ? collidable->body : nullptr; }

// A sleeping body is held still as a fixed one is.
bool isMovable(const CollisionBody* body) { return body && body->takesImpulses(); }

}  // namespace

void ContactGraph::build(const ContactListVector& records) {
    m_records = &records;
    m_nodes.clear();
    m_nodeCount = 0;
    m_edges.clear();
    m_runStarts.clear();
    // The records of one pair come one after another: the graph's edges are
    // these runs, each found and joined once for all its records.
    const CollisionBody* lastA = nullptr;
    const CollisionBody* lastB = nullptr;
    for (size_t i = 0; i < records.size(); ++i) {
        CollisionBody* a = bodyOf(records[i].first);
        CollisionBody* b = bodyOf(records[i].second);
        if (i > 0 && a == lastA && b == lastB) continue;
        m_edges.pushBack(edgeOf(a, b));
        m_runStarts.pushBack(static_cast<i32>(i));
        lastA = a;
        lastB = b;
    }
    m_runStarts.pushBack(static_cast<i32>(records.size()));
    m_unionFind.build(m_edges, m_nodeCount);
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
    for (i32 run : m_group) {
        const auto begin = m_records->begin();
        target.insert(target.end(), begin + m_runStarts[run], begin + m_runStarts[run + 1]);
    }
    return true;
}
