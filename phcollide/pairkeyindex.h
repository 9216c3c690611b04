#pragma once
// A map from pair keys to slot indices of a bounded pair cache: open
// addressing over a fixed table twice the size of the most keys it holds,
// so that a lookup reads a slot or two of one array rather than walking
// a tree of nodes spread over the heap.
#include <array>
#include <bit>

#include "base/types.h"

template <u32 kMostKeys>
class PairKeyIndex {
public:
    // The index kept for key, or -1.
    i32 find(i64 key) const {
        for (u32 at = home(key);; at = next(at)) {
            const Entry& entry = m_entries[at];
            if (entry.index < 0 || entry.key == key) return entry.index;
        }
    }
    // Keeps index (not negative) for key, which must not be held yet.
    void insert(i64 key, i32 index) {
        u32 at = home(key);
        while (m_entries[at].index >= 0) at = next(at);
        m_entries[at] = {key, index};
    }
    // Forgets key, if held. The entries after it in its run move up, so that
    // every key stays reachable from its home without markers of removal.
    void erase(i64 key) {
        u32 hole = home(key);
        while (m_entries[hole].index >= 0 && m_entries[hole].key != key) hole = next(hole);
        if (m_entries[hole].index < 0) return;
        for (u32 at = next(hole); m_entries[at].index >= 0; at = next(at)) {
            // An entry whose home lies cyclically after the hole, up to its
            // own place, is still reached from its home: it stays.
            const u32 from = home(m_entries[at].key);
            const bool reached = hole < at ? (hole < from && from <= at) : (hole < from || from <= at);
            if (reached) continue;
            m_entries[hole] = m_entries[at];
            hole = at;
        }
        m_entries[hole].index = -1;
    }

private:
    static constexpr u32 kSize = 2 * std::bit_ceil(kMostKeys);
    static constexpr u32 kMask = kSize - 1;
    static constexpr int kBits = std::countr_zero(kSize);

    struct Entry {
        i64 key = 0;
        i32 index = -1;
    };

    // A key's first place: its bits mixed, so that keys that differ only in
    // their low or high half spread over the table.
    static u32 home(i64 key) { return static_cast<u32>((static_cast<u64>(key) * 0x9E3779B97F4A7C15ull) >> (64 - kBits)); }
    static u32 next(u32 at) { return (at + 1) & kMask; }

    std::array<Entry, kSize> m_entries;
};
