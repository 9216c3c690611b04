#pragma once
// The pairs a sweep proposes, in the order it meets them, kept for the pair
// filter. A pair is written whether it is kept or not and the count moves on
// by the answer, so that a test whose answer the sweep cannot foresee (do two
// boxes overlap?) costs no branch.
#include <vector>

#include "phcollide/collidablepair.h"

class SweepCandidates {
public:
    void clear() { m_count = 0; }
    // Room for count more pairs, which add then takes without a check. A
    // loop that holds its own count can write at the place returned, each
    // pair at room[kept], adding 1 to kept for a pair it keeps, and then
    // advance the count by kept.
    CollidablePair* makeRoom(size_t count) {
        if (m_pairs.size() < m_count + count) m_pairs.resize(2 * (m_count + count));
        return m_pairs.data() + m_count;
    }
    void advance(size_t kept) { m_count += kept; }
    void add(Primitive* a, Primitive* b, bool keep = true) {
        m_pairs[m_count] = {a, b};
        m_count += keep ? 1 : 0;
    }
    // Keeps, of the pairs from first on, those whose second collidable
    // passes keep, in their order.
    template <typename Keep>
    void keepFrom(size_t first, Keep keep) {
        size_t kept = first;
        for (size_t i = first; i < m_count; ++i) {
            m_pairs[kept] = m_pairs[i];
            kept += keep(m_pairs[i].second) ? 1 : 0;
        }
        m_count = kept;
    }
    size_t size() const { return m_count; }
    const CollidablePair* begin() const { return m_pairs.data(); }
    const CollidablePair* end() const { return m_pairs.data() + m_count; }

private:
    std::vector<CollidablePair> m_pairs;
    size_t m_count = 0;
};
