#pragma once
// Disjoint sets over nodes 0..n-1, joined by a list of edges, and handed out
// as groups of edges: each group holds the edges of one connected set.
#include "base/types.h"
#include "phbase/container/physicsarray.h"
#include "phbase/object/physicsroot.h"

class UnionFind : public PhysicsRoot {
public:
    struct Edge {
        i32 a;
        i32 b;
    };

    // The root of x's set; every node on the way is linked to it directly.
    i32 find(i32 x);
    // Joins the sets of a and b, the smaller under the larger (b's under a's
    // on a tie). Returns the smaller of the two roots' indices.
    i32 unite(i32 a, i32 b);
    // Every node alone, then one unite per edge. Edges name nodes below
    // nodeCount.
    void build(const PhysicsArray<Edge>& edges, i32 nodeCount);
    // Links every node to its root and every edge to the root of its set.
    void finalise();
    // The indices of the next group's edges, in input order: groups come out
    // in the order of their first edge. False when every edge was handed out.
    bool nextGroup(PhysicsArray<i32>& out);

    // A negative entry marks a root and holds minus the size of its set.
    // No step of the game reads it (the groups come from nextGroup); tests do.
    i32 getParent(i32 node) const { return m_parent[node]; }

private:
    // Links each edge to the next edge of its set, -1 after the last: a
    // group is read along its links, not by a search of every later edge.
    void linkGroups();

    PhysicsArray<i32> m_parent;
    // Per edge, the root of its set.
    PhysicsArray<i32> m_edgeRoot;
    // Per edge, the next edge of its set, or -1.
    PhysicsArray<i32> m_nextInGroup;
    // Per node, the last edge linked so far whose set it is the root of.
    PhysicsArray<i32> m_lastOfRoot;
    // The first edge of each group, in input order.
    PhysicsArray<i32> m_firstOfGroup;
    // The next group to hand out.
    i32 m_cursor = 0;
};
