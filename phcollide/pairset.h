#pragma once
// Membership of collidable pairs, either order, in constant time: kept
// beside the ordered pair lists that large scenes would otherwise search
// from end to end for every candidate pair.
#include <cstdint>
#include <vector>

#include "base/types.h"
#include "phbase/container/physicsarray.h"
#include "phcollide/collidablepair.h"

class PairSet {
public:
    // Empties only the slots in use: the detector clears its sets for every
    // query, most of them holding a few pairs.
    void clear() {
        for (u32 i : m_used) m_slots[i] = Key{};
        m_used.clear();
        m_nullPair = false;
    }
    void insert(const CollidablePair& pair) {
        const Key key = keyOf(pair);
        if (key.high == 0) {
            m_nullPair = true;
            return;
        }
        if (2 * (m_used.size() + 1) > m_slots.size()) grow();
        place(key);
    }
    bool contains(const CollidablePair& pair) const {
        if (m_used.empty()) return m_nullPair && keyOf(pair).high == 0;
        const Key key = keyOf(pair);
        if (key.high == 0) return m_nullPair;
        for (size_t i = indexOf(key);; i = (i + 1) & (m_slots.size() - 1)) {
            if (m_slots[i] == key) return true;
            if (m_slots[i].high == 0) return false;
        }
    }
    // Holds exactly the pairs of the list.
    void assign(const PhysicsArray<CollidablePair>& pairs) {
        clear();
        for (const CollidablePair& pair : pairs) insert(pair);
    }

private:
    // The lower address, then the higher; a free slot holds two zeros (the
    // pair of two nulls is kept aside).
    struct Key {
        std::uintptr_t low = 0;
        std::uintptr_t high = 0;
        bool operator==(const Key&) const = default;
    };
    static Key keyOf(const CollidablePair& pair) {
        const auto a = reinterpret_cast<std::uintptr_t>(pair.first);
        const auto b = reinterpret_cast<std::uintptr_t>(pair.second);
        return a < b ? Key{a, b} : Key{b, a};
    }
    size_t indexOf(const Key& k) const {
        const std::uint64_t mixed = (k.low * 0x9E3779B97F4A7C15ull) ^ (k.high * 0xC2B2AE3D27D4EB4Full);
        return static_cast<size_t>(mixed >> 32) & (m_slots.size() - 1);
    }
    // Open addressing with linear probing; the table is a power of two at
    // least twice the pairs held.
    void place(const Key& key) {
        size_t i = indexOf(key);
        for (; m_slots[i].high != 0; i = (i + 1) & (m_slots.size() - 1))
            if (m_slots[i] == key) return;
        m_slots[i] = key;
        m_used.push_back(static_cast<u32>(i));
    }
    void grow() {
        std::vector<Key> held;
        held.reserve(m_used.size());
        for (u32 i : m_used) held.push_back(m_slots[i]);
        m_slots.assign(m_slots.empty() ? 64 : 2 * m_slots.size(), Key{});
        m_used.clear();
        for (const Key& key : held) place(key);
    }

    std::vector<Key> m_slots;
    std::vector<u32> m_used;
    bool m_nullPair = false;
};
