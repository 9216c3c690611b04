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
    for (const Edge& edge : edges) m_edgeRoot.pushBack(unite(edge.a, edge.b));
    finalise();
    linkGroups();
    m_cursor = 0;
}

void UnionFind::linkGroups() {
    m_nextInGroup.clear();
    m_nextInGroup.reserve(static_cast<u32>(m_edgeRoot.getSize()));
    m_lastOfRoot.clear();
    m_lastOfRoot.reserve(static_cast<u32>(m_parent.getSize()));
    for (i32 i = 0; i < m_parent.getSize(); ++i) m_lastOfRoot.pushBack(-1);
    for (i32 j = 0; j < m_edgeRoot.getSize(); ++j) {
        m_nextInGroup.pushBack(-1);
        const i32 root = m_edgeRoot[j];
        if (root < 0) continue;
        if (m_lastOfRoot[root] >= 0) m_nextInGroup[m_lastOfRoot[root]] = j;
        m_lastOfRoot[root] = j;
    }
}

void UnionFind::finalise() {
    for (i32 i = 0; i < m_parent.getSize(); ++i)
        if (m_parent[i] >= 0 && m_parent[m_parent[i]] >= 0) m_parent[i] = find(i);
    for (i32& root : m_edgeRoot)
        if (root >= 0) root = find(root);
}

bool UnionFind::nextGroup(PhysicsArray<i32>& out) {
    while (m_cursor < m_edgeRoot.getSize() && m_edgeRoot[m_cursor] == -1) ++m_cursor;
    if (m_cursor >= m_edgeRoot.getSize()) return false;
    out.clear();
    for (i32 j = m_cursor; j >= 0; j = m_nextInGroup[j]) {
        out.pushBack(j);
        m_edgeRoot[j] = -1;
    }
    ++m_cursor;
    return true;
}
