#pragma once
// A map from 64-bit keys (pair keys, addresses) to indices of slots or
// entries kept elsewhere: open addressing over a table kept at least twice
// the size of the keys it holds, so that a lookup reads a slot or two of one
// array rather than walking nodes spread over the heap, and keys come and go
// without allocating.
#include <bit>
#include <cstdint>
#include <vector>

#include "base/types.h"

class KeyIndex {
public:
    // The key of an address.
    static i64 keyOf(const void* address) { return static_cast<i64>(reinterpret_cast<std::intptr_t>(address)); }

    // A table for up to expectedKeys keys before it first grows.
    explicit KeyIndex(u32 expectedKeys) : m_entries(std::bit_ceil(2 * (expectedKeys > 0 ? expectedKeys : 1))) {}

    // The index kept for key, or -1.
    i32 find(i64 key) const {
        for (u32 at = home(key);; at = next(at)) {
            const Entry& entry = m_entries[at];
            if (entry.index < 0 || entry.key == key) return entry.index;
        }
    }
    // Keeps index (not negative) for key, which must not be held yet.
    void insert(i64 key, i32 index) {
        if (2 * (m_count + 1) > m_entries.size()) grow();
        place(key, index);
        ++m_count;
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
        --m_count;
    }
    // Forgets every key; the table keeps its size.
    void clear() {
        if (m_count == 0) return;
        for (Entry& entry : m_entries) entry.index = -1;
        m_count = 0;
    }

private:
    struct Entry {
        i64 key = 0;
        i32 index = -1;
    };

    // A key's first place: its bits mixed, so that keys that differ only in
    // their low or high half (or in the high bits of an address) spread over
    // the table.
    u32 home(i64 key) const {
        const int bits = std::countr_zero(static_cast<u32>(m_entries.size()));
        return static_cast<u32>((static_cast<u64>(key) * 0x9E3779B97F4A7C15ull) >> (64 - bits));
    }
    u32 next(u32 at) const { return (at + 1) & (static_cast<u32>(m_entries.size()) - 1); }
    void place(i64 key, i32 index) {
        u32 at = home(key);
        while (m_entries[at].index >= 0) at = next(at);
        m_entries[at] = {key, index};
    }
    // Doubles the table and places every key again.
    void grow() {
        std::vector<Entry> old(2 * m_entries.size());
        old.swap(m_entries);
        for (const Entry& entry : old)
            if (entry.index >= 0) place(entry.key, entry.index);
    }

    std::vector<Entry> m_entries;
    u32 m_count = 0;
};
