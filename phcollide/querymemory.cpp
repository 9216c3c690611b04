/*
 * Stores what a query of a pair added to three lists and hands it back while both bodies keep
 * their transform versions. keep appends the items to shared pools and notes their ranges in an
 * entry, find reaches that entry through the index, and replay copies the ranges out. Entries hold
 * positions in the pools, so clear empties everything together.
 */
#include "phcollide/querymemory.h"

#include "phcollide/collisionbody.h"
#include "phcollide/primitive.h"

namespace {

// A collidable without a body never moves with one: its pairs are not kept.
bool versionOf(const Primitive* collidable, u32& version) {
    if (!collidable || !collidable->body) return false;
    version = collidable->body->transformVersion;
    return true;
}

}  // namespace

void QueryMemory::clear() {
    m_entries.clear();
    m_index.clear();
    m_records.clear();
    m_penetrations.clear();
    m_phantoms.clear();
}

const QueryMemory::Found* QueryMemory::find(const CollidablePair& pair, bool tolerated) const {
    u32 first, second;
    if (!versionOf(pair.first, first) || !versionOf(pair.second, second)) return nullptr;
    const i32 kept = m_index.find(pair.key());
    if (kept < 0) return nullptr;
    const Entry& entry = m_entries[static_cast<size_t>(kept)];
    if (entry.versionFirst != first || entry.versionSecond != second || entry.tolerated != tolerated) return nullptr;
    return &entry.found;
}

void QueryMemory::keep(const CollidablePair& pair, bool tolerated, const ContactListVector& contacts,
                       size_t firstRecord, const PairList& penetrations, i32 firstPenetration,
                       const PairList& phantoms, i32 firstPhantom) {
    Entry entry;
    // The versions are read now, so the bodies must not have moved since the query that filled the
    // lists.
    if (!versionOf(pair.first, entry.versionFirst) || !versionOf(pair.second, entry.versionSecond)) return;
    entry.tolerated = tolerated;
    // The ranges must be taken before the pools grow: with 10 records stored and 7 contacts from
    // start 4, the entry gets first 10, count 3.
    entry.found = {m_records.size(), contacts.size() - firstRecord, m_penetrations.getSize(),
                   penetrations.getSize() - firstPenetration, m_phantoms.getSize(), phantoms.getSize() - firstPhantom};
    m_records.insert(m_records.end(), contacts.begin() + static_cast<std::ptrdiff_t>(firstRecord), contacts.end());
    for (i32 i = firstPenetration; i < penetrations.getSize(); ++i) m_penetrations.pushBack(penetrations[i]);
    for (i32 i = firstPhantom; i < phantoms.getSize(); ++i) m_phantoms.pushBack(phantoms[i]);
    const i64 key = pair.key();
    const i32 kept = m_index.find(key);
    if (kept >= 0) {
        // The replaced entry's items stay in the pools, unreferenced, until clear.
        m_entries[static_cast<size_t>(kept)] = entry;
        return;
    }
    // The index takes the size before push_back, which is the new entry's position.
    m_index.insert(key, static_cast<i32>(m_entries.size()));
    m_entries.push_back(entry);
}

void QueryMemory::replay(const Found& found, ContactListVector& contacts, PairList& penetrations,
                         PairList& phantoms) const {
    const auto records = m_records.begin() + static_cast<std::ptrdiff_t>(found.firstRecord);
    contacts.insert(contacts.end(), records, records + static_cast<std::ptrdiff_t>(found.records));
    for (i32 i = 0; i < found.penetrations; ++i) penetrations.pushBack(m_penetrations[found.firstPenetration + i]);
    for (i32 i = 0; i < found.phantoms; ++i) phantoms.pushBack(m_phantoms[found.firstPhantom + i]);
}
