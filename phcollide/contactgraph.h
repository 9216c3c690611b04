#pragma once
// Splits a step's contact records into islands: groups of records linked
// through shared movable bodies, handed out one group at a time.
#include "phbase/container/physicsarray.h"
#include "phbase/container/unionfind.h"
#include "phbase/object/physicsroot.h"
#include "phcollide/contactlist.h"
#include "phcollide/keyindex.h"

class CollisionBody;

class ContactGraph : public PhysicsRoot {
public:
    // Starts over with these records, which must outlive the islands handed
    // out. The graph keeps its storage for the next records.
    void build(const ContactListVector& records);

    // Replaces the target's records with copies of the next island's, in
    // their order in the graph's records. False, leaving the target as it
    // is, once every island was handed out.
    bool reorderRecords(ContactListVector& target);

    // No step of the game uses this; tests do.
    i32 getNodeCount() const { return m_nodeCount; }

private:
    // The body's node, a new one for a body not met before. The islands do
    // not depend on how the nodes are numbered.
    i32 nodeOf(const CollisionBody* body);
    // The edge of the records of bodies a and b.
    UnionFind::Edge edgeOf(const CollisionBody* a, const CollisionBody* b);

    const ContactListVector* m_records = nullptr;
    // Each distinct body of the records (null included) by its address. The
    // table, kept between builds, grows with the most bodies of one build
    // (from room for a hundred or so) and never with the records: starting
    // over clears a table of a few times the bodies' size.
    KeyIndex m_nodes{128};
    i32 m_nodeCount = 0;
    PhysicsArray<UnionFind::Edge> m_edges;
    // Where each run of records of one pair begins, and after the last run
    // the number of records: run r is the union-find's edge r.
    PhysicsArray<i32> m_runStarts;
    UnionFind m_unionFind;
    // The runs of the island at hand.
    PhysicsArray<i32> m_group;
};
