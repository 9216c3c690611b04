#pragma once
// The cost of splitting a primitive set at a candidate plane pair: low for
// planes near the middle of the set's extent, with little overlap, few
// clipped primitives and balanced halves.
#include "base/types.h"
#include "phcollide/moppcompilerparams.h"

// One candidate as the sweep sees it along a direction.
struct MoppSplitCandidate {
    i32 depth;
    // The gap term applies while depth is below this bit length of the
    // total primitive count.
    i32 bitLength;
    f32 extentMin, extentMax;
    // 1 / (extentMax - extentMin), 1 for a set thinner than 0.001.
    f32 scale;
    // The plane stands at the minimum of record i of n.
    i32 i, n;
    f32 invN;
    f32 p;
    f32 directionFactor;
    // Keys of the records before the plane (none when i is 0).
    u32 keyMin, keyMax;
    // Records across both planes; the second child's count; the second
    // plane.
    i32 j;
    i32 secondCount;
    f32 p2;
};

class MoppSplitCost {
public:
    explicit MoppSplitCost(const MoppCostWeights& weights) : m_w(weights) {}
    virtual ~MoppSplitCost() = default;

    // The part that depends on the plane p alone.
    virtual f32 leafCost(const MoppSplitCandidate& c) const;
    // The part that depends on the cut as well.
    virtual f32 splitCost(const MoppSplitCandidate& c) const;

private:
    f32 gap(const MoppSplitCandidate& c) const;

    MoppCostWeights m_w;
};
