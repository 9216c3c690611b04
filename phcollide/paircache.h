#pragma once
// Per-pair agent state kept from step to step: a bounded map from a pair key
// to a slot. A lookup of a new key at a full cache reuses the slot of the
// least recently stamped entry.
#include <algorithm>
#include <vector>

#include "base/types.h"
#include "phbase/math/transform.h"
#include "phbase/math/vector4.h"
#include "phbase/object/physicsroot.h"
#include "phcollide/contactpoint.h"
#include "phcollide/keyindex.h"
#include "phcollide/simplexsolver.h"

// A convex pair's last distance measurement within a run of queries: the
// run (0 for none), the world placements of both sides (each with its
// inverse) and the distance and contact the measurement gave.
struct ConvexMeasure {
    u32 run = 0;
    Transform placements[4];
    f32 distance = 0.0f;
    ContactPoint point;
};

// A slot of the convex pairs: the simplex of the last measurement, the
// pair's stored contacts and the measurement itself.
struct ConvexSlot {
    SimplexCache simplex;
    std::vector<ContactPoint> contacts;
    u32 stamp = 0;
    ConvexMeasure measure;
};

// A slot of the plane, heightfield, triangle and user-defined pairs.
struct ContactSlot {
    std::vector<ContactPoint> contacts;
    // Set by the agent that creates the slot.
    u8 newPair = 0;
    f32 toleranceSquared = 0.0f;
    u32 stamp = 0;
};

template <class Slot>
class PairCache : public PhysicsRoot {
public:
    explicit PairCache(u32 initialSlots) { grow(initialSlots); }

    // Adds default slots up to n; nothing when there are already n.
    void grow(u32 n) {
        const u32 count = static_cast<u32>(m_slots.size());
        if (n <= count) return;
        m_slots.resize(n);
        m_links.resize(n);
        for (u32 i = count; i < n; ++i) pushFree(static_cast<i32>(i));
    }
    void reserveEntries(u32 n) { m_links.reserve(n); }

    // The slot of key, stamped with the cache's time stamp. found tells
    // whether the key was already present; a new key's slot keeps whatever
    // its last pair left in it, for the caller to set up.
    Slot& lookup(i64 key, bool& found) {
        const i32 kept = m_keys.find(key);
        if (kept >= 0) {
            found = true;
            return stamp(kept);
        }
        found = false;
        i32 index;
        if (m_entryCount < kCapacity) {
            if (m_free.empty()) grow(static_cast<u32>(2 * m_slots.size()));
            std::pop_heap(m_free.begin(), m_free.end(), std::greater<i32>());
            index = m_free.back();
            m_free.pop_back();
            ++m_entryCount;
        } else {
            // Full: the least recently stamped entry gives up its slot.
            index = m_oldest;
            m_keys.erase(m_links[index].key);
        }
        m_keys.insert(key, index);
        m_links[index].key = key;
        return stamp(index);
    }

    // No step of the game uses this; tests do.
    u32 getTimeStamp() const { return m_timeStamp; }
    void advanceTimeStamp() { ++m_timeStamp; }
    // No step of the game uses these; tests do.
    u32 getEntryCount() const { return m_entryCount; }
    u32 getSlotCount() const { return static_cast<u32>(m_slots.size()); }

private:
    // Live entries at most.
    static constexpr u32 kCapacity = 128;

    // The live slots in the order they were last stamped, the oldest first:
    // a full cache finds the least recently stamped one without a search.
    // Slots name each other by index, so growing the store never leaves
    // them pointing at freed slots.
    struct Link {
        i64 key = 0;
        i32 older = -1;
        i32 newer = -1;
    };

    // The free indices form a min-heap: the lowest slot is handed out first.
    void pushFree(i32 index) {
        m_free.push_back(index);
        std::push_heap(m_free.begin(), m_free.end(), std::greater<i32>());
    }
    // Stamps a live slot (or one being handed out) and makes it the newest.
    Slot& stamp(i32 index) {
        if (index != m_newest) {
            Link& link = m_links[index];
            if (index == m_oldest) m_oldest = link.newer;
            if (link.older >= 0) m_links[link.older].newer = link.newer;
            if (link.newer >= 0) m_links[link.newer].older = link.older;
            link.older = m_newest;
            link.newer = -1;
            if (m_newest >= 0) m_links[m_newest].newer = index;
            m_newest = index;
            if (m_oldest < 0) m_oldest = index;
        }
        Slot& slot = m_slots[index];
        slot.stamp = m_timeStamp;
        return slot;
    }

    std::vector<Slot> m_slots;
    std::vector<Link> m_links;
    std::vector<i32> m_free;
    KeyIndex m_keys{kCapacity};
    i32 m_oldest = -1;
    i32 m_newest = -1;
    u32 m_entryCount = 0;
    u32 m_timeStamp = 0;
};

using ConvexPairCache = PairCache<ConvexSlot>;
using ContactPairCache = PairCache<ContactSlot>;
