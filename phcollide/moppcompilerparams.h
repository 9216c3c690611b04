#pragma once
// The settings of one MOPP compilation: how the primitive set is split,
// how split planes are weighed and how the code resolves its leaves.
#include "base/types.h"

struct MoppSplitSettings {
    // Record slots beyond the primitive count for the pieces that clipping
    // adds; the whole set starts with all of them.
    i32 spareRecords = 1000;
    // The most records the sweep keeps across a candidate plane.
    i32 activeCap = 10;
    // The width of the window of cut counts tried per plane (half of it is
    // used), and whether the window is used at all (above 0).
    i32 window = 5;
    i32 windowSwitch = 5;
};

// Weights of the split cost: duplication, overlap, imbalance, centring,
// key locality and the largest gap.
struct MoppCostWeights {
    f32 w[6] = {1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 0.5f};
};

struct MoppCodeSettings {
    // In units of length: the smallest slack of a leaf, and the size a
    // leaf's grid must resolve unless a thin axis asks for less.
    f32 leafSlack = 1.0f;
    // Per axis, the thickness below which a leaf counts as thin.
    f32 thin[3] = {0.2f, 0.2f, 0.05f};
};

struct MoppCompilerParams {
    // Level 1 keeps more records across a plane; every level shares the
    // rest.
    explicit MoppCompilerParams(int level = 0);

    // A caller may replace each group whole. The bounding-volume build writes
    // the few fields it changes itself, so only tests call these.
    void setSplitSettings(const MoppSplitSettings& s) { split = s; }
    void setCostWeights(const MoppCostWeights& w) { weights = w; }
    void setCodeSettings(const MoppCodeSettings& c) { code = c; }

    MoppSplitSettings split;
    MoppCostWeights weights;
    MoppCodeSettings code;
};
