/*
 * Keeps a forest in one array: an entry of 0 or more is a node's parent, a negative one marks a
 * root. build runs the whole chain: it unites the ends of each edge, flattens the trees in
 * finalise and chains the edges of each set in linkGroups. nextGroup then follows one chain per
 * call until the cursor passes the last group.
 */
#include "phbase/container/unionfind.h"

i32 UnionFind::find(i32 x) {
    i32 root = x;
    while (m_parent[root] >= 0) root = m_parent[root];
    while (x != root) {
        i32 next = m_parent[x];
        m_parent[x] = root;
        x = next;
    }
    return root;
}

// Sizes are stored negated, so the lower entry is the larger set. With roots at -3 (a) and -2 (b),
// -2 < -3 fails: a's root becomes -5 and b's root points to it. The index returned need not be the
// surviving root.
i32 UnionFind::unite(i32 a, i32 b) {
    i32 ra = find(a);
    i32 rb = find(b);
    if (ra == rb) return ra;
    if (m_parent[rb] < m_parent[ra]) {  // rb's set is larger
        m_parent[rb] += m_parent[ra];
        m_parent[ra] = rb;
    } else {
        m_parent[ra] += m_parent[rb];
        m_parent[rb] = ra;
    }
    return ra < rb ? ra : rb;
}

void UnionFind::build(const PhysicsArray<Edge>& edges, i32 nodeCount) {
    m_parent.clear();
    m_parent.reserve(static_cast<u32>(nodeCount));
    for (i32 i = 0; i < nodeCount; ++i) m_parent.pushBack(-1);
    m_edgeRoot.clear();
    m_edgeRoot.reserve(static_cast<u32>(edges.getSize()));
    for (const Edge& edge : edges) {
        unite(edge.a, edge.b);
        // Only a node of the set for now; finalise replaces it with the root once all edges are
        // united.
        m_edgeRoot.pushBack(edge.a);
    }
    finalise();
    linkGroups();
    m_cursor = 0;
}

void UnionFind::finalise() {
    for (i32 i = 0; i < m_parent.getSize(); ++i)
        if (m_parent[i] >= 0 && m_parent[m_parent[i]] >= 0) m_parent[i] = find(i);
    // Every node is now a root or directly below one, so a single step reaches the root.
    for (i32& root : m_edgeRoot) {
        const i32 parent = m_parent[root];
        root = parent < 0 ? root : parent;
    }
}

void UnionFind::linkGroups() {
    // The links end in one spare entry past the edges, -1 before a set has
    // an edge: every edge is linked after its set's last one without a
    // test, and the edges that found that entry begin their groups.
    const i32 none = m_edgeRoot.getSize();
    m_nextInGroup.clear();
    m_nextInGroup.reserve(static_cast<u32>(none + 1));
    m_lastOfRoot.clear();
    m_lastOfRoot.reserve(static_cast<u32>(m_parent.getSize()));
    for (i32 i = 0; i < m_parent.getSize(); ++i) m_lastOfRoot.pushBack(none);
    for (i32 j = 0; j <= none; ++j) m_nextInGroup.pushBack(-1);
    m_firstOfGroup.clear();
    m_firstOfGroup.reserve(static_cast<u32>(none));
    for (i32 j = 0; j < none; ++j) {
        i32& last = m_lastOfRoot[m_edgeRoot[j]];
        m_nextInGroup[last] = j;
        if (last == none) m_firstOfGroup.pushBack(j);
        last = j;
    }
    m_nextInGroup[none] = -1;
}

bool UnionFind::nextGroup(PhysicsArray<i32>& out) {
    if (m_cursor >= m_firstOfGroup.getSize()) return false;
    out.clear();
    for (i32 j = m_firstOfGroup[m_cursor]; j >= 0; j = m_nextInGroup[j]) out.pushBack(j);
    ++m_cursor;
    return true;
}
