#pragma once
// Membership of collidable pairs, either order, in constant time: kept
// beside the ordered pair lists that large scenes would otherwise search
// from end to end for every candidate pair.
#include <cstdint>
#include <unordered_set>

#include "phbase/container/physicsarray.h"
#include "phcollide/collidablepair.h"

class PairSet {
public:
    void clear() { m_keys.clear(); }
    void insert(const CollidablePair& pair) { m_keys.insert(keyOf(pair)); }
    bool contains(const CollidablePair& pair) const { return !m_keys.empty() && m_keys.contains(keyOf(pair)); }
    // Holds exactly the pairs of the list.
    void assign(const PhysicsArray<CollidablePair>& pairs) {
        clear();
        for (const CollidablePair& pair : pairs) insert(pair);
    }

private:
    struct Key {
        std::uintptr_t low;
        std::uintptr_t high;
        bool operator==(const Key&) const = default;
    };
    struct Hash {
        size_t operator()(const Key& k) const {
            return std::hash<std::uintptr_t>()(k.low * 0x9E3779B97F4A7C15ull ^ k.high);
        }
    };
    static Key keyOf(const CollidablePair& pair) {
        const auto a = reinterpret_cast<std::uintptr_t>(pair.first);
        const auto b = reinterpret_cast<std::uintptr_t>(pair.second);
        return a < b ? Key{a, b} : Key{b, a};
    }

    std::unordered_set<Key, Hash> m_keys;
};
