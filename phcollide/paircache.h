#pragma once
// Per-pair agent state kept from step to step: a bounded map from a pair key
// to a slot. A lookup of a new key at a full cache reuses the slot of the
// least recently stamped entry.
#include <algorithm>
#include <map>
#include <vector>

#include "base/types.h"
#include "phbase/math/vector4.h"
#include "phbase/object/physicsroot.h"
#include "phcollide/contactpoint.h"
#include "phcollide/simplexsolver.h"

// A slot of the convex pairs: the simplex of the last measurement and the
// pair's stored contacts.
struct ConvexSlot {
    SimplexCache simplex;
    std::vector<ContactPoint> contacts;
    u32 stamp = 0;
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
        for (u32 i = count; i < n; ++i) pushFree(static_cast<i32>(i));
    }
    void reserveEntries(u32 n) { m_entries.reserve(n); }

    // The slot of key, stamped with the cache's time stamp. found tells
    // whether the key was already present; a new key's slot keeps whatever
    // its last pair left in it, for the caller to set up.
    Slot& lookup(i64 key, bool& found) {
        auto it = m_keys.find(key);
        if (it != m_keys.end()) {
            found = true;
            Slot& slot = m_slots[it->second];
            slot.stamp = m_timeStamp;
            return slot;
        }
        found = false;
        if (m_entries.size() < kCapacity) {
            if (m_free.empty()) grow(static_cast<u32>(2 * m_slots.size()));
            std::pop_heap(m_free.begin(), m_free.end(), std::greater<i32>());
            const i32 index = m_free.back();
            m_free.pop_back();
            m_keys.emplace(key, index);
            m_slots[index].stamp = m_timeStamp;
            m_entries.push_back({key, index});
            return m_slots[index];
        }
        // Full: the least recently stamped entry gives up its slot (the
        // first of them in the entries' order). Entries name their slots by
        // index, so growing the store never leaves them pointing at freed
        // slots. One look at each stamp finds it: a busy world meets a new
        // pair at a full cache at almost every lookup.
        size_t oldest = 0;
        for (size_t i = 1; i < m_entries.size(); ++i)
            if (m_slots[m_entries[i].slot].stamp < m_slots[m_entries[oldest].slot].stamp) oldest = i;
        Entry& victim = m_entries[oldest];
        m_keys.erase(victim.key);
        m_keys.emplace(key, victim.slot);
        victim.key = key;
        Slot& slot = m_slots[victim.slot];
        slot.stamp = m_timeStamp;
        return slot;
    }

    u32 getTimeStamp() const { return m_timeStamp; }
    void advanceTimeStamp() { ++m_timeStamp; }
    u32 getEntryCount() const { return static_cast<u32>(m_entries.size()); }
    u32 getSlotCount() const { return static_cast<u32>(m_slots.size()); }

private:
    struct Entry {
        i64 key;
        i32 slot;
    };

    // The free indices form a min-heap: the lowest slot is handed out first.
    void pushFree(i32 index) {
        m_free.push_back(index);
        std::push_heap(m_free.begin(), m_free.end(), std::greater<i32>());
    }

    std::vector<Slot> m_slots;
    std::vector<i32> m_free;
    std::vector<Entry> m_entries;
    std::map<i64, i32> m_keys;
    // Live entries at most.
    static constexpr u32 kCapacity = 128;
    u32 m_timeStamp = 0;
};

using ConvexPairCache = PairCache<ConvexSlot>;
using ContactPairCache = PairCache<ContactSlot>;
