#include "phcollide/contactgraph.h"

#include <algorithm>
#include <functional>

#include "phcollide/collisionbody.h"
#include "phcollide/primitive.h"

namespace {

CollisionBody* bodyOf(const Primitive* collidable) { return collidable ? collidable->body : nullptr; }

// A sleeping body is held still as a fixed one is.
bool isMovable(const CollisionBody* body) { return body && body->isActive() && !body->isFixed() && !body->isPinned(); }

}  // namespace

ContactGraph::ContactGraph(const ContactListVector& records) : m_records(records) {
    for (const ContactList& record : records) {
        m_bodies.pushBack(bodyOf(record.first));
        m_bodies.pushBack(bodyOf(record.second));
    }
    std::sort(m_bodies.begin(), m_bodies.end(), std::less<CollisionBody*>());
    i32 distinct = static_cast<i32>(std::unique(m_bodies.begin(), m_bodies.end()) - m_bodies.begin());
    while (m_bodies.getSize() > distinct) m_bodies.popBack();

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
    m_unionFind.build(edges, m_bodies.getSize());
}

i32 ContactGraph::nodeOf(const CollisionBody* body) const {
    CollisionBody* const* found = std::lower_bound(m_bodies.begin(), m_bodies.end(), body, std::less<const CollisionBody*>());
    return static_cast<i32>(found - m_bodies.begin());
}

bool ContactGraph::reorderRecords(ContactListVector& target) {
    if (!m_unionFind.nextGroup(m_group)) return false;
    target.clear();
    for (i32 edge : m_group) target.push_back(m_records[static_cast<size_t>(edge)]);
    return true;
}
