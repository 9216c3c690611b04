/*
 * Scores a candidate plane pair in two parts that are added up, lower being better. leafCost
 * charges planes past the middle of the extent, splitCost those short of it. A sweep can thus drop
 * a plane on leafCost alone, before trying its cuts.
 */
#include "phcollide/moppsplitcost.h"

#include <algorithm>
#include <cmath>

namespace {

// Grows steeply as a plane leaves the middle of its set.
f32 centringPenalty(f32 x) {
    // About 0.22 at x = 0.25 and 6.77 at x = 0.5, the end of the extent.
    const f32 x2 = x * x, x4 = x2 * x2;
    return 1500.0f * x4 * x4 + 3.0f * x4 + 2.9f * x2;
}

}  // namespace

f32 MoppSplitCost::gap(const MoppSplitCandidate& c) const {
    return c.depth < c.bitLength ? std::min(c.extentMax - c.extentMin, m_w.w[5]) : 0.0f;
}

f32 MoppSplitCost::leafCost(const MoppSplitCandidate& c) const {
    f32 cost = c.directionFactor;
    const f32 x = (c.p - c.extentMin + gap(c)) * c.scale - 0.5f;
    if (x >= 0.0f) cost += centringPenalty(x) * m_w.w[3];
    if (c.i > 0 && c.keyMax - c.keyMin < 16) cost -= 0.03f * m_w.w[4];
    return cost;
}

f32 MoppSplitCost::splitCost(const MoppSplitCandidate& c) const {
    const f32 g = gap(c);
    f32 cost = 0.0f;
    const f32 x = (c.p - c.extentMin - g) * c.scale - 0.5f;
    if (x <= 0.0f) cost += centringPenalty(x) * m_w.w[3];
    cost += (c.p2 - c.p) * c.scale * m_w.w[1];
    cost += static_cast<f32>(c.j) * c.invN * m_w.w[0] * 5.0f;
    const f32 d = static_cast<f32>(std::abs(c.i - c.secondCount)) * c.invN;
    if (g > 0.0f) {
        // With a gap, an imbalance below 0.75 costs nothing.
        const f32 e = (d - 0.75f) * 6.0f;
        if (e >= 0.0f) cost += e * e * e * e * m_w.w[2];
    } else {
        const f32 d2 = d * d, d4 = d2 * d2;
        cost += d4 * d4 * m_w.w[2];
    }
    return cost;
}
