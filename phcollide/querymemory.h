#pragma once
// What the narrowphase found for each pair of a run of queries, kept while
// neither collidable's body moves: the interpenetration recovery queries the
// bodies it moved after every pass and once more at its end, and most pairs
// of that last query stand where an earlier one measured them.
#include <vector>

#include "base/types.h"
#include "phbase/container/physicsarray.h"
#include "phcollide/contactlist.h"
#include "phcollide/keyindex.h"

class QueryMemory {
public:
    using PairList = PhysicsArray<CollidablePair>;

    // What one dispatch of the pair added to the three lists.
    struct Found {
        size_t firstRecord, records;
        i32 firstPenetration, penetrations;
        i32 firstPhantom, phantoms;
    };

    // Forgets every pair.
    void clear();
    // What the pair found when both bodies last stood where they stand, its
    // toleration as it is; null otherwise. Valid until the next keep.
    const Found* find(const CollidablePair& pair, bool tolerated) const;
    // Keeps the lists' entries from the given starts on as what the pair
    // found.
    void keep(const CollidablePair& pair, bool tolerated, const ContactListVector& contacts, size_t firstRecord,
              const PairList& penetrations, i32 firstPenetration, const PairList& phantoms,
              i32 firstPhantom);
    // Appends what was found to the lists.
    void replay(const Found& found, ContactListVector& contacts, PairList& penetrations,
                PairList& phantoms) const;

private:
    struct Entry {
        u32 versionFirst, versionSecond;
        bool tolerated;
        Found found;
    };
    // Each kept pair's entry, found by its key through the index.
    std::vector<Entry> m_entries;
    KeyIndex m_index{64};
    ContactListVector m_records;
    PairList m_penetrations;
    PairList m_phantoms;
};
