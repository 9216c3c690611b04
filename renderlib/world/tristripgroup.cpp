/*
 * Covers a set of triangles with strips by walking from neighbour to neighbour, then chains the
 * strips into one index run. StripBuilder links triangles across shared edges and keeps the unused
 * ones in bucket lists by how many unused neighbours they still have; Build takes from the lowest
 * bucket, so triangles with the fewest ways on go first. Grow extends a strip forwards and then
 * backwards, and a triangle taken for good goes through MarkUsed, which keeps the buckets, used_
 * and unused_ in step. StripJoin works on the finished strips alone.
 */
#include "renderlib/world/tristripgroup.h"

#include <algorithm>
#include <deque>
#include <unordered_map>

namespace {

constexpr i32 NoTriangle = -1;
constexpr i32 Buckets = 4;

struct Node {
    u16 v[3];
    i32 across[3];  // the neighbour across edge k = (v[k], v[k + 1]), or -1
    i32 bucket;     // unused neighbours
    i32 prev;       // in the bucket list
    i32 next;
    bool used;
};

// Direction counts: edge 1 to 2 gives 0x00010002, and 2 to 1 gives 0x00020001.
u32 EdgeKey(u16 a, u16 b) { return (u32{a} << 16) | b; }

// Triangles of one group linked through their shared edges and filed in
// buckets by their number of unused neighbours.
class StripBuilder {
public:
    explicit StripBuilder(const std::vector<StripTriangle>& triangles) {
        for (const StripTriangle& t : triangles) {
            const u16* v = t.v;
            nodes_.push_back(Node{{v[0], v[1], v[2]}, {NoTriangle, NoTriangle, NoTriangle}, 0, NoTriangle,
                                  NoTriangle, false});
        }
        LinkNeighbours();
        for (i32 i = 0; i < static_cast<i32>(nodes_.size()); ++i) Push(i);
        unused_ = nodes_.size();
    }

    std::vector<std::vector<u16>> Build(i32 mode) {
        std::vector<std::vector<u16>> strips;
        while (unused_ > 0) {
            // Every unused triangle is in some bucket, so with unused_ above zero the search stops
            // within the array.
            i32 bucket = 0;
            while (head_[bucket] == NoTriangle) ++bucket;
            const i32 t = head_[bucket];
            if (bucket == 0) {
                MarkUsed(t);
                strips.push_back({nodes_[t].v[0], nodes_[t].v[1], nodes_[t].v[2]});
                continue;
            }
            const i32 start = mode == 0 ? ChooseStart(t) : LongestStart(t);
            strips.push_back(Grow(t, start, used_));
        }
        return strips;
    }

private:
    // Two triangles are linked when they run along an edge in opposite directions, as neighbours
    // with the same winding do. For 0 1 2 and 2 1 3, the first leaves 1 to 2 waiting and the
    // second finds it with its own edge 2 to 1. An edge of a triangle gets one partner at most,
    // however many share it.
    void LinkNeighbours() {
        // Edges still waiting for a second triangle, oldest first.
        std::unordered_map<u32, std::deque<std::pair<i32, i32>>> open;
        for (i32 t = 0; t < static_cast<i32>(nodes_.size()); ++t) {
            // A triangle with a repeated vertex is kept, as the list builder
            // keeps it, but never linked: its edges include a reversed pair of
            // its own, so it would be its own neighbour. It stays a strip of
            // its three indices.
            const u16* v = nodes_[t].v;
            if (v[0] == v[1] || v[1] == v[2] || v[2] == v[0]) continue;
            for (i32 k = 0; k < 3; ++k) {
                const u16 a = nodes_[t].v[k];
                const u16 b = nodes_[t].v[(k + 1) % 3];
                auto reversed = open.find(EdgeKey(b, a));
                if (reversed != open.end() && !reversed->second.empty()) {
                    const auto [first, firstEdge] = reversed->second.front();
                    reversed->second.pop_front();
                    nodes_[t].across[k] = first;
                    nodes_[first].across[firstEdge] = t;
                    ++nodes_[t].bucket;
                    ++nodes_[first].bucket;
                } else {
                    open[EdgeKey(a, b)].emplace_back(t, k);
                }
            }
        }
        used_.assign(nodes_.size(), 0);
    }

    void Push(i32 t) {
        Node& node = nodes_[t];
        node.prev = NoTriangle;
        node.next = head_[node.bucket];
        if (node.next != NoTriangle) nodes_[node.next].prev = t;
        head_[node.bucket] = t;
    }

    // The list head is found through node.bucket, so a triangle has to be unlinked before its
    // count changes.
    void Unlink(i32 t) {
        Node& node = nodes_[t];
        if (node.prev != NoTriangle) nodes_[node.prev].next = node.next;
        else head_[node.bucket] = node.next;
        if (node.next != NoTriangle) nodes_[node.next].prev = node.prev;
    }

    void MarkUsed(i32 t) {
        Unlink(t);
        used_[t] = 1;
        --unused_;
        // Each unused neighbour has one way on fewer and moves down a bucket. One that shares two
        // edges with t was counted twice and moves twice.
        for (i32 n : nodes_[t].across) {
            if (n == NoTriangle || used_[n]) continue;
            Unlink(n);
            --nodes_[n].bucket;
            Push(n);
        }
    }

    bool Open(i32 t, const std::vector<u8>& used) const { return t != NoTriangle && !used[t]; }

    // A strip from start s runs on across edge s + 1 and back across edge s, modulo 3. With two
    // open edges the start uses both: edges 1 and 2 open give start 1, forwards over 2 and
    // backwards over 1.
    i32 ChooseStart(i32 t) const {
        const Node& node = nodes_[t];
        const bool n0 = Open(node.across[0], used_);
        const bool n1 = Open(node.across[1], used_);
        const bool n2 = Open(node.across[2], used_);
        if (n2 && n1) return 1;
        if (n0 && n2) return 2;
        if (n1 && n0) return 0;
        // At most one edge leads on: the unused triangles on both of its sides.
        const i32 m0 = 1 + n0, m1 = 1 + n1, m2 = 1 + n2;
        // An open edge scores 2 and a closed one 1, and the strip is made to run forwards over the
        // open one: edge 0 gives start 2, edge 1 start 0, edge 2 start 1.
        if (m1 < m0) return m2 < m0 ? 2 : 1;
        return m1 <= m2 ? 1 : 0;
    }

    i32 LongestStart(i32 t) {
        i32 best = 0;
        std::size_t bestLength = 0;
        for (i32 s = 0; s < 3; ++s) {
            // Trials mark a copy, so the buckets and used_ stay as they are until Build grows the
            // chosen start.
            std::vector<u8> tentative = used_;
            const std::size_t length = Grow(t, s, tentative).size();
            if (length > bestLength) {
                bestLength = length;
                best = s;
            }
        }
        return best;
    }

    static i32 EdgeOf(const Node& node, u16 a, u16 b) {
        for (i32 k = 0; k < 3; ++k) {
            const u16 p = node.v[k];
            const u16 q = node.v[(k + 1) % 3];
            if ((p == a && q == b) || (p == b && q == a)) return k;
        }
        return NoTriangle;
    }

    static u16 Opposite(const Node& node, u16 a, u16 b) {
        for (u16 v : node.v)
            if (v != a && v != b) return v;
        return node.v[0];
    }

    // Only the builder's own used_ is tied to the buckets; a trial's copy just gets its flag.
    void Use(i32 t, std::vector<u8>& used) {
        if (&used == &used_) MarkUsed(t);
        else used[t] = 1;
    }

    // Extends the strip from its last two indices, current being the
    // triangle they were taken from.
    void Extend(std::vector<u16>& strip, i32 current, std::vector<u8>& used) {
        for (;;) {
            const u16 a = strip[strip.size() - 2];
            const u16 b = strip.back();
            const i32 k = EdgeOf(nodes_[current], a, b);
            const i32 n = k == NoTriangle ? NoTriangle : nodes_[current].across[k];
            if (!Open(n, used)) return;
            Use(n, used);
            const Node& next = nodes_[n];
            const u16 x = Opposite(next, a, b);
            const std::size_t length = strip.size();
            const i32 onward = EdgeOf(next, b, x);
            if (onward != NoTriangle && Open(next.across[onward], used)) {
                strip.push_back(x);
                current = n;
                continue;
            }
            const i32 remaining = EdgeOf(next, a, x);
            // Adding x alone would leave b x as the last edge, while this way on needs a x. A
            // strip ending in 2 3 with next vertex 4 becomes 2 3 2 4: 2 3 2 draws nothing and 3 2
            // 4 is the triangle, its winding kept because its order and the parity of its position
            // both flip. At an odd length the strip ends with x instead.
            if (remaining != NoTriangle && Open(next.across[remaining], used) && length % 2 == 0) {
                // Swap the edge through a degenerate triangle.
                strip.push_back(a);
                strip.push_back(x);
                current = n;
                continue;
            }
            strip.push_back(x);
            return;
        }
    }

    std::vector<u16> Grow(i32 t, i32 start, std::vector<u8>& used) {
        const Node& node = nodes_[t];
        std::vector<u16> strip{node.v[start], node.v[(start + 1) % 3], node.v[(start + 2) % 3]};
        Use(t, used);
        Extend(strip, t, used);
        const i32 back = EdgeOf(node, strip[0], strip[1]);
        // Tested after the forward run, which may have taken this neighbour.
        if (!Open(node.across[back], used)) return strip;
        std::vector<u16> backward{strip[1], strip[0]};
        Extend(backward, t, used);
        // An even number of indices in front keeps the strip's own triangles at their parity. For
        // strip 0 1 2 and backward 1 0 5, another 0 is added; reversed without the shared 1 0 this
        // gives 0 5, and the result is 0 5 0 1 2.
        if (backward.size() % 2 == 1) backward.push_back(backward[backward.size() - 2]);
        std::vector<u16> result(backward.rbegin(), backward.rend() - 2);
        result.insert(result.end(), strip.begin(), strip.end());
        return result;
    }

    std::vector<Node> nodes_;
    std::vector<u8> used_;
    i32 head_[Buckets] = {NoTriangle, NoTriangle, NoTriangle, NoTriangle};
    std::size_t unused_ = 0;
};

}  // namespace

std::vector<std::vector<u16>> StripBuildGroup(const std::vector<StripTriangle>& triangles, i32 mode) {
    StripBuilder builder(triangles);
    return builder.Build(mode);
}

std::vector<u16> StripJoin(const std::vector<std::vector<u16>>& strips, bool keepWinding) {
    if (strips.empty()) return {};
    std::vector<u16> joined = strips[0];
    std::vector<const std::vector<u16>*> remaining;
    for (std::size_t i = 1; i < strips.size(); ++i) remaining.push_back(&strips[i]);
    while (!remaining.empty()) {
        const bool even = joined.size() % 2 == 0;
        const u16 last = joined.back();
        // Needs at least two indices; the strips of StripBuildGroup have three or more.
        const u16 secondLast = joined[joined.size() - 2];
        auto pick = std::find_if(remaining.begin(), remaining.end(),
                                 [&](const std::vector<u16>* s) { return s->front() == last; });
        std::size_t extraFirst = 0;
        bool repeatLast = false;
        if (pick != remaining.end()) {
            extraFirst = (even || !keepWinding) ? 0 : 1;
        } else {
            pick = std::find_if(remaining.begin(), remaining.end(),
                                [&](const std::vector<u16>* s) { return s->front() == secondLast; });
            if (pick != remaining.end()) {
                extraFirst = (!even || !keepWinding) ? 1 : 2;
            } else {
                // With no shared index, the last index and the new first one are repeated. Joining
                // 5 6 7 to 0 1 2 with the winding kept gives 0 1 2 2 5 5 5 6 7: the new strip
                // starts at position 6, and the triangles across the seam all have a repeated
                // vertex.
                pick = remaining.begin();
                repeatLast = true;
                extraFirst = (even || !keepWinding) ? 1 : 2;
            }
        }
        const std::vector<u16>& strip = **pick;
        if (repeatLast) joined.push_back(last);
        joined.insert(joined.end(), extraFirst, strip.front());
        joined.insert(joined.end(), strip.begin(), strip.end());
        remaining.erase(pick);
    }
    return joined;
}
