/*
 * Turns a list of primitive records into a binary tree, one node per call of buildNode. For each
 * set chooseSplit measures the records along a direction and sweep scores planes at their minima,
 * leaving the best pair in the node; partition then deals the records out to two children, and
 * splitInHalves steps in when that fails. Measuring overwrites the minimum and maximum in the
 * records, so they hold for the last measured direction only. A node's box must be complete before
 * its children are built, because theirs are clamped to it.
 */
#include "phcollide/mopptreebuilder.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <functional>

#include "phcollide/moppsplitcost.h"

namespace {

constexpr f32 R2 = 0.70710678f, R3 = 0.57735027f;
// The rising factors let chooseSplit stop at the first direction whose factor exceeds the best
// cost.
const MoppSplitDirection kDirections[MoppSplitDirections::COUNT] = {
    {{1, 0, 0}, 0.0f, 0},        {{0, 1, 0}, 0.0f, 1},         {{0, 0, 1}, 0.0f, 2},
    {{0, R2, R2}, 0.2f, 3},      {{R2, 0, R2}, 0.2f, 5},       {{R2, R2, 0}, 0.2f, 7},
    {{0, R2, -R2}, 0.25f, 4},    {{R2, 0, -R2}, 0.25f, 6},     {{R2, -R2, 0}, 0.25f, 8},
    {{R3, R3, R3}, 0.3f, 9},     {{R3, R3, -R3}, 0.32f, 10},   {{R3, -R3, R3}, 0.32f, 11},
    {{R3, -R3, -R3}, 0.34f, 12},
};

// Below this depth every node is split by the cost. The documented builder
// splits every set by the cost; here deeper sets (only degenerate ones get
// there) are halved, which bounds the recursion whatever the geometry.
constexpr i32 MAX_COST_DEPTH = 48;

bool isAxis(const MoppSplitDirection* d) { return d->projection < 3; }

}  // namespace

const MoppSplitDirection& MoppSplitDirections::get(int i) { return kDirections[i]; }

MoppTreeBuilder::MoppTreeBuilder(MoppMediator& mediator, const MoppSplitCost& splitter,
                                 const MoppSplitSettings& settings)
    : m_mediator(mediator), m_splitter(splitter), m_settings(settings) {}

MoppNode* MoppTreeBuilder::build(std::vector<MoppPrimitiveRecord> records) {
    if (records.empty()) return nullptr;
    // 1000 records give 10, so the split cost's gap term applies at depths 0 to 9.
    m_bitLength = static_cast<i32>(std::bit_width(static_cast<u32>(records.size())));
    // A sweep trims the list to at most activeCap + 1 entries and then inserts one, so with this
    // room it does not reallocate.
    m_active.reserve(static_cast<size_t>(std::max(m_settings.activeCap, 0)) + 2);
    return buildNode(std::move(records), std::max(m_settings.spareRecords, 0), 0, nullptr, -1);
}

void MoppTreeBuilder::measure(const MoppSplitDirection& direction, Records& records, f32& lo, f32& hi) {
    m_mediator.computeExtents(direction.normal, records.data(), static_cast<u32>(records.size()), lo, hi);
    // Remembers the direction but not the records. That is enough because chooseSplit and
    // splitInHalves measure a node's own records before their extents are read.
    m_lastMeasured = &direction;
}

// A child's box stays inside its parent's: clipped pieces can reach past
// it by rounding only.
void MoppTreeBuilder::setBoxAxis(MoppNode& node, int axis, f32 lo, f32 hi) {
    if (node.parent) {
        lo = std::clamp(lo, node.parent->boxMin[axis], node.parent->boxMax[axis]);
        hi = std::clamp(hi, node.parent->boxMin[axis], node.parent->boxMax[axis]);
    }
    node.boxMin[axis] = lo;
    // Keeps the box from being inverted, which std::clamp needs when the children are clamped to
    // it.
    node.boxMax[axis] = std::max(lo, hi);
}

MoppNode* MoppTreeBuilder::makeLeaf(const MoppPrimitiveRecord& record, MoppNode* parent) {
    MoppNode& leaf = m_nodes.emplace_back();
    leaf.parent = parent;
    leaf.leaf = true;
    leaf.count = 1;
    for (int axis = 0; axis < 3; ++axis) {
        f32 lo, hi;
        // Leaves the record's stored extents and m_lastMeasured as they are.
        m_mediator.computeExtentsOnly(kDirections[axis].normal, &record, 1, lo, hi);
        setBoxAxis(leaf, axis, lo, hi);
    }
    leaf.keyMin = leaf.keyMax = record.key;
    m_mediator.getPrimitiveProperties(record, &leaf.propertyMin);
    leaf.propertyMax = leaf.propertyMin;
    return &leaf;
}

MoppNode* MoppTreeBuilder::buildNode(Records records, i32 spare, i32 depth, MoppNode* parent, i32 parentAxis) {
    if (records.size() == 1) return makeLeaf(records[0], parent);
    // A deque keeps its elements in place as it grows, so this reference and the parent pointers
    // stay valid while the recursion adds nodes.
    MoppNode& node = m_nodes.emplace_back();
    node.parent = parent;
    node.count = static_cast<i32>(records.size());
    // A first estimate: chooseSplit ranks the axes by this box before it measures the set itself.
    if (parent) {
        std::copy_n(parent->boxMin, 3, node.boxMin);
        std::copy_n(parent->boxMax, 3, node.boxMax);
    }
    node.keyMin = 0xFFFFFFFF;
    for (const MoppPrimitiveRecord& r : records) {
        node.keyMin = std::min(node.keyMin, r.key);
        node.keyMax = std::max(node.keyMax, r.key);
        u32 property = 0;
        m_mediator.getPrimitiveProperties(r, &property);
        node.propertyMin = std::min(node.propertyMin, property);
        node.propertyMax = std::max(node.propertyMax, property);
    }

    Records lower, upper;
    if (depth < MAX_COST_DEPTH) chooseSplit(node, records, spare, depth, parentAxis);
    else
        for (int axis = 0; axis < 3; ++axis) {
            f32 lo, hi;
            measure(kDirections[axis], records, lo, hi);
            setBoxAxis(node, axis, lo, hi);
        }
    i32 spareLeft = spare;
    // A failed partition may have filled one child, so both are cleared before halving. No record
    // was clipped in that case, and the spare slots stay whole.
    if (node.direction && partition(node, records, spare, lower, upper)) {
        spareLeft -= static_cast<i32>(lower.size() + upper.size() - records.size());
    } else {
        lower.clear(), upper.clear();
        splitInHalves(node, records, lower, upper);
    }
    // Spare slots are shared out by the size of the children: with 6 of 10 records in the lower
    // child and 5 slots left, it gets 6 * 5 / 10 = 3 and the upper one 2. What the division drops
    // goes to the upper child.
    const i32 lowerSpare = static_cast<i32>(static_cast<i64>(lower.size()) * spareLeft / node.count);
    // Frees the set before the recursion; otherwise each level would hold its records until its
    // subtrees were done.
    Records().swap(records);

    const i32 axis = isAxis(node.direction) ? node.direction->projection : -1;
    node.upper = buildNode(std::move(upper), spareLeft - lowerSpare, depth + 1, &node, axis);
    node.lower = buildNode(std::move(lower), lowerSpare, depth + 1, &node, axis);
    return &node;
}

void MoppTreeBuilder::chooseSplit(MoppNode& node, Records& records, i32 spare, i32 depth, i32 parentAxis) {
    int order[3] = {0, 1, 2};
    f32 penalty[3] = {0.0f, 0.0f, 0.0f};
    if (node.parent) {
        f32 e[3];
        // The parent's split axis counts for less, which favours a change of axis. Extents 10, 8,
        // 4 with parent axis 0 become 6.6, 8, 4, so axis 1 is tried first, then 0, then 2.
        for (int a = 0; a < 3; ++a) e[a] = (node.boxMax[a] - node.boxMin[a]) * (a == parentAxis ? 0.66f : 1.0f);
        std::stable_sort(order, order + 3, [&](int a, int b) { return e[a] > e[b]; });
        const f32 largest = e[order[0]];
        for (int k = 1; k < 3; ++k) {
            const f32 r = largest > 0.0f ? (largest - e[order[k]]) / largest : 0.0f;
            // Indexed by place in the order, not by axis. In the example above the last axis has r
            // = 0.5 and a penalty of 0.1; the first has none, so it is always swept.
            penalty[k] = 0.8f * r * r * r;
        }
    }
    for (int k = 0; k < 3; ++k) {
        const MoppSplitDirection& d = kDirections[order[k]];
        f32 lo, hi;
        // The sweep is skipped but the box still needs this axis. The records keep the extents of
        // the last swept direction.
        if (node.bestCost < penalty[k]) {
            m_mediator.computeExtentsOnly(d.normal, records.data(), static_cast<u32>(records.size()), lo, hi);
            setBoxAxis(node, order[k], lo, hi);
            continue;
        }
        measure(d, records, lo, hi);
        setBoxAxis(node, order[k], lo, hi);
        sweep(node, records, d, spare, depth, lo, hi);
    }
    // Extents along combined directions are not stored, since the box has axes only.
    for (int k = 3; k < MoppSplitDirections::COUNT && node.bestCost >= kDirections[k].factor; ++k) {
        f32 lo, hi;
        measure(kDirections[k], records, lo, hi);
        sweep(node, records, kDirections[k], spare, depth, lo, hi);
    }
}

void MoppTreeBuilder::sweep(MoppNode& node, Records& records, const MoppSplitDirection& direction, i32 spare,
                            i32 depth, f32 extentMin, f32 extentMax) {
    // The sweep relies on this order: the records before index i are those that start at or below
    // the plane.
    std::sort(records.begin(), records.end(),
              [](const MoppPrimitiveRecord& a, const MoppPrimitiveRecord& b) { return a.min < b.min; });
    const i32 n = static_cast<i32>(records.size());
    // Entry j of the active list stands for j cut records, so keeping one more than the spare
    // slots limits the cut counts tried to what the set can hold.
    const i32 keep = std::min(spare, m_settings.activeCap) + 1;
    const i32 h = m_settings.window / 2;
    MoppSplitCandidate c{};
    c.depth = depth;
    c.bitLength = m_bitLength;
    c.extentMin = extentMin;
    c.extentMax = extentMax;
    c.scale = extentMax - extentMin < 0.001f ? 1.0f : 1.0f / (extentMax - extentMin);
    c.n = n;
    c.invN = 1.0f / static_cast<f32>(n);
    c.directionFactor = direction.factor;
    c.keyMin = 0xFFFFFFFF;
    c.keyMax = 0;

    m_active.clear();
    bool anyLeft = false;
    f32 lastLeft = 0.0f;
    i32 j0 = 0;
    // Scores the cut that leaves j active records reaching past p2. With n = 10, i = 6 and active
    // maxima 9, 7, 5, j = 1 puts p2 at 7, cuts the record that ends at 9 and gives the second
    // child 10 - 6 + 1 = 5. Returns true only when the node's best split improved; planeBest and
    // planeJ follow this plane alone.
    auto consider = [&](i32 j, f32 p2, f32 leafCost, f32& planeBest, i32& planeJ) {
        c.j = j;
        c.p2 = p2;
        c.secondCount = n - c.i + j;
        const f32 cost = leafCost + m_splitter.splitCost(c);
        if (!(cost < planeBest)) return false;
        planeBest = cost;
        planeJ = j;
        if (!(cost < node.bestCost)) return false;
        node.bestCost = cost;
        node.direction = &direction;
        node.p = c.p;
        node.p2 = p2;
        return true;
    };
    // The first plane scored has at most one active record, so it tries
    // the cut count 0 alone, and j0 becomes -1. With a window of 5 or less
    // (h at most 2; the library compiles with 5) the next plane again tries
    // 0 alone, and so on: no split cuts a record, and the partition's
    // clipping serves only compilations with a wider window or without one.
    for (i32 i = 0; i < n; ++i) {
        const f32 p = records[static_cast<size_t>(i)].min;
        // The smallest maximum is at the back, so records that end before the plane leave first.
        // Once the list is empty, lastLeft is the highest end among all earlier records.
        while (!m_active.empty() && m_active.back() < p) {
            lastLeft = m_active.back(), anyLeft = true;
            m_active.pop_back();
        }
        while (static_cast<i32>(m_active.size()) > keep) {
            lastLeft = m_active.back(), anyLeft = true;
            m_active.pop_back();
        }
        c.i = i;
        c.p = p;
        const f32 leafCost = m_splitter.leafCost(c);
        f32 planeBest = 1e7f;
        i32 planeJ = -1;
        bool scored = false;
        if (m_active.empty()) {
            // False at the first plane, which has no record before it and would leave the lower
            // child empty.
            if (anyLeft) {
                consider(0, lastLeft, leafCost, planeBest, planeJ);
                scored = true;
            }
        } else if (!(leafCost > node.bestCost)) {
            const i32 a = static_cast<i32>(m_active.size());
            const bool windowed = m_settings.windowSwitch > 0;
            // With j0 = 4 and h = 2 the counts 5, 4, 3, 2 are tried. If 2 improves the best split,
            // low drops to 0 and the search goes on down.
            i32 low = windowed ? std::max(j0 - h, 0) : 0;
            for (i32 j = windowed ? std::min(j0 + h, a) - 1 : a - 1; j >= low; --j)
                if (consider(j, m_active[static_cast<size_t>(j)], leafCost, planeBest, planeJ))
                    low = std::min(low, std::max(j - h, 0));
            scored = true;
        }
        if (planeJ >= 0) j0 = planeJ;
        if (scored) --j0;
        const MoppPrimitiveRecord& r = records[static_cast<size_t>(i)];
        // Record i joins the active list and the key range only after its plane was scored, since
        // at that plane it belongs to the upper side. The search with greater keeps the list in
        // falling order.
        m_active.insert(std::upper_bound(m_active.begin(), m_active.end(), r.max, std::greater<f32>()), r.max);
        c.keyMin = std::min(c.keyMin, r.key);
        c.keyMax = std::max(c.keyMax, r.key);
    }
}

bool MoppTreeBuilder::partition(MoppNode& node, Records& records, i32 spare, Records& lower, Records& upper) {
    const MoppSplitDirection& d = *node.direction;
    // A later sweep along another direction has overwritten the extents that p and p2 refer to.
    if (m_lastMeasured != &d) {
        f32 lo, hi;
        measure(d, records, lo, hi);
    }
    const f32 p = node.p, p2 = node.p2;
    i32 crossing = 0;
    // Counted before any record is handed out, so this failure leaves both children empty.
    for (const MoppPrimitiveRecord& r : records) crossing += r.min < p && r.max > p2;
    if (crossing > spare) return false;

    Records band;
    f32 upperMin = p, lowerMax = p2;
    const f32 middle = 0.5f * (p + p2);
    // With p = 4 and p2 = 6, a record from 1 to 5 goes to the lower child, 5 to 9 to the upper,
    // 4.5 to 5.5 to the band, and 2 to 8 is cut at 5.
    for (const MoppPrimitiveRecord& r : records) {
        if (r.min < p && r.max <= p2) {
            lower.push_back(r);
        } else if (r.min >= p && r.max > p2) {
            upper.push_back(r);
        } else if (r.min < p) {
            // Across both planes: cut in two. Only a split with a cut count
            // above 0 has such records, which the library's window of cut
            // counts never tries (see sweep).
            MoppPrimitiveRecord below, above;
            m_mediator.splitPrimitive(r, d.normal, middle, below);
            // The same plane facing the other way: both the normal and the distance are negated.
            m_mediator.splitPrimitive(r, -d.normal, -middle, above);
            f32 lo, hi;
            m_mediator.computeExtents(d.normal, &below, 1, lo, hi);
            lowerMax = std::max(lowerMax, hi);
            m_mediator.computeExtents(d.normal, &above, 1, lo, hi);
            upperMin = std::min(upperMin, lo);
            lower.push_back(below);
            upper.push_back(above);
        } else {
            band.push_back(r);
        }
    }
    // The planes are moved out to where the cut pieces really end, so that the node's bounds hold
    // for both children.
    node.p = upperMin;
    node.p2 = lowerMax;

    // The band fits either child: it is handed out along the longest other
    // axis, the upper child taking from the front, the lower from the back.
    if (!band.empty()) {
        int axis = -1;
        for (int a = 0; a < 3; ++a)
            if (a != d.projection &&
                (axis < 0 || node.boxMax[a] - node.boxMin[a] > node.boxMax[axis] - node.boxMin[axis]))
                axis = a;
        // Overwrites the extents in the band's copies; p and p2 are no longer compared with them
        // after this.
        f32 lo, hi;
        measure(kDirections[axis], band, lo, hi);
        std::sort(band.begin(), band.end(),
                  [](const MoppPrimitiveRecord& a, const MoppPrimitiveRecord& b) { return a.min < b.min; });
        size_t front = 0, back = band.size();
        bool towardLower = lower.size() < upper.size();
        while (front < back) {
            const size_t l = lower.size(), u = upper.size();
            // Keeps filling one side until it has four times the other's count, then switches.
            // From two empty sides the upper takes one record, the lower four, then the upper
            // again. An empty side is served first, so a child stays empty only if there was no
            // band.
            towardLower = towardLower ? l < 4 * u : 4 * l < u;
            if (towardLower) lower.push_back(band[--back]);
            else upper.push_back(band[front++]);
        }
    }
    return !lower.empty() && !upper.empty();
}

void MoppTreeBuilder::splitInHalves(MoppNode& node, Records& records, Records& lower, Records& upper) {
    // No sweep found a split, or the set lies too deep for one: the longest axis of the box is
    // used. A direction whose partition failed is kept.
    if (!node.direction) {
        int axis = 0;
        for (int a = 1; a < 3; ++a)
            if (node.boxMax[a] - node.boxMin[a] > node.boxMax[axis] - node.boxMin[axis]) axis = a;
        node.direction = &kDirections[axis];
    }
    f32 lo, hi;
    measure(*node.direction, records, lo, hi);
    // Orders by min + max, twice the centre, so that long records do not count by their start
    // alone.
    std::sort(records.begin(), records.end(), [](const MoppPrimitiveRecord& a, const MoppPrimitiveRecord& b) {
        return a.min + a.max < b.min + b.max;
    });
    // Two or more records always give two non-empty halves; five give 2 and 3.
    const auto middle = records.begin() + static_cast<std::ptrdiff_t>(records.size() / 2);
    lower.assign(records.begin(), middle);
    upper.assign(middle, records.end());
    // Replaces what a failed split left here. The planes come from the halves' real extents, which
    // may overlap, as nothing is clipped.
    node.p = 1e30f;
    node.p2 = -1e30f;
    for (const MoppPrimitiveRecord& r : lower) node.p2 = std::max(node.p2, r.max);
    for (const MoppPrimitiveRecord& r : upper) node.p = std::min(node.p, r.min);
}
