#include "phcollide/contactgraph.h"

#include "phcollide/collisionbody.h"
#include "phcollide/primitive.h"

namespace {

CollisionBody* bodyOf(const Primitive* collidable) { return collidable ? collidable->body : nullptr; }

// A sleeping body is held still as a fixed one is.
bool isMovable(const CollisionBody* body) { return body && body->isActive() && !body->isFixed() && !body->isPinned(); }

}  // namespace

ContactGraph::ContactGraph(const ContactListVector& records)
    : m_records(records), m_nodes(static_cast<u32>(2 * records.size())) {
    // A contact with an immovable body links nothing: it stays with the
    // movable one alone.
    PhysicsArray<UnionFind::Edge> edges;
    edges.reserve(static_cast<u32>(records.size()));
    for (const ContactList& record : records) {
        CollisionBody* a = bodyOf(record.first);
        CollisionBody* b = bodyOf(record.second);
        i32 na = nodeOf(a);
        i32 nb = nodeOf(b);
        if (isMovable(a) && isMovable(b))
            edges.pushBack({na, nb});
        else if (isMovable(a))
            edges.pushBack({na, na});
        else
            edges.pushBack({nb, nb});
    }
    m_unionFind.build(edges, m_nodeCount);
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
