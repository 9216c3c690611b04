#pragma once
// The node tree that the MOPP tree builder makes and the assembler writes
// as code, and the thirteen directions a node can split along.
#include "base/types.h"
#include "phbase/math/vector4.h"

struct MoppSplitDirection {
    // Unit vector.
    Vector4 normal;
    // Added to the cost of every split along the direction.
    f32 factor;
    // The split's projection (0..2 the axes, 3..12 opcodes 19..28).
    i32 projection;
};

namespace MoppSplitDirections {
inline constexpr int COUNT = 13;
// In the order they are tried: the axes, then combined directions by
// rising factor.
const MoppSplitDirection& get(int i);
}  // namespace MoppSplitDirections

struct MoppNode {
    MoppNode* parent = nullptr;
    bool leaf = false;
    i32 count = 0;
    // In the geometry's space.
    f32 boxMin[3] = {};
    f32 boxMax[3] = {};
    u32 keyMin = 0, keyMax = 0;
    // The single property: the provider a primitive came from.
    u32 propertyMin = 0xFFFFFFFF, propertyMax = 0;

    // Inner nodes: the split. Everything in the lower child lies at or
    // below p2 along the direction, everything in the upper child at or
    // above p.
    const MoppSplitDirection* direction = nullptr;
    f32 p = 1e10f, p2 = 0.0f;
    f32 bestCost = 1e6f;
    MoppNode* lower = nullptr;
    MoppNode* upper = nullptr;

    // Filled by the assembler.
    bool rescale = false;
    // Per axis: 0 no bound, 1 BOUND8 on the node's grid, 2 BOUND24.
    u8 bound[3] = {};
    // Per axis, in full-resolution units, max exclusive; compared unsigned.
    u32 slackLo[3] = {};
    u32 slackHi[3] = {};
    // The code's size just after the node was written.
    u32 streamPosition = 0;
};
