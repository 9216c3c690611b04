// Walking the collision tree, and its stream form.
#include <cmath>
#include <vector>

#include "base/endian.h"
#include "renderlib/plugin/collis/collis.h"
#include "renderlib/plugin/collis/collistree.h"
#include "renderlib/src/engine.h"
#include "renderlib/src/plcore/error.h"
#include "renderlib/src/plcore/stream.h"
#include "renderlib/world/chunkbody.h"

namespace {

// Bounds are widened by this much (relative) in the line walk, so that the
// rounding of clipped segments never loses a triangle the line touches.
constexpr f32 BoundSlack = 1e-4f;

// The axis is 0, 4 or 8; other values would read z, and ValidTree rejects them in trees from a
// stream.
f32 Coordinate(const Vector3& v, u16 axisOffset) { return axisOffset == 0 ? v.x : axisOffset == 4 ? v.y : v.z; }

Vector3 Lerp(const Vector3& a, const Vector3& b, f32 t) {
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
}

// A node still to be visited, with the part of the line that reaches it. Clipping keeps the
// direction from start to end.
struct LineVisit {
    u8 kind;
    u16 index;
    Vector3 start;
    Vector3 end;
};

// The part of the segment on the low (or high) side of a value.
void Clip(const Vector3& start, const Vector3& end, u16 axis, f32 value, bool low, Vector3* outStart,
          Vector3* outEnd) {
    const f32 s = Coordinate(start, axis), e = Coordinate(end, axis);
    *outStart = start;
    *outEnd = end;
    const bool startOut = low ? s > value : s < value;
    const bool endOut = low ? e > value : e < value;
    // When both ends are on the same side the segment is passed on whole. Past this point s and e
    // differ, so the division is sound. Keeping the low side of 6 for a segment from 2 to 10 gives
    // a fraction of 0.5 and moves the end to 6.
    if (startOut == endOut) return;
    const Vector3 at = Lerp(start, end, (value - s) / (e - s));
    if (startOut) *outStart = at;
    else *outEnd = at;
}

// The added 1 keeps the slack above zero at a bound of 0: 0 gives 0.0001, and 99 gives 0.01.
f32 Slack(f32 bound) { return BoundSlack * (1.0f + std::fabs(bound)); }

// Checks a tree read from a stream before it is walked. The splits hold 2 * splits child
// references, equal to the splits - 1 non-root splits plus the splits + 1 leaves, so no duplicates
// also means nothing is left out.
bool ValidTree(const CollisionTree& tree, i32 numTriangles, i32 ownerTriangles, const u16* map) {
    const i32 splits = tree.numLeaves - 1;
    std::vector<u8> splitSeen(static_cast<std::size_t>(splits > 0 ? splits : 0));
    std::vector<u8> leafSeen(static_cast<std::size_t>(tree.numLeaves));
    // Each child exactly once, and after its parent: a tree, walked without
    // loops.
    auto child = [&](i32 parent, u8 kind, u16 index) {
        // The range test must come before the seen flag is indexed. The increment yields the old
        // count, so a second reference to the same child fails.
        if (kind == CollisionChildLeaf) return index < tree.numLeaves && !leafSeen[index]++;
        return kind == CollisionChildSplit && index < splits && index > parent && !splitSeen[index]++;
    };
    for (i32 i = 0; i < splits; ++i) {
        const CollisionSplit& split = tree.splits[i];
        if ((split.axis != 0 && split.axis != 4 && split.axis != 8) || !child(i, split.leftKind, split.leftIndex) ||
            !child(i, split.rightKind, split.rightIndex) || !std::isfinite(split.leftBound) ||
            !std::isfinite(split.rightBound))
            return false;
    }
    // The sum is taken in i32, so two large u16 values cannot wrap past the check.
    for (const CollisionLeaf* leaf = tree.leaves; leaf < tree.leaves + tree.numLeaves; ++leaf)
        if (i32{leaf->start} + i32{leaf->count} > numTriangles) return false;
    for (i32 t = 0; t < numTriangles; ++t)
        if (map[t] >= ownerTriangles) return false;
    return true;
}

}  // namespace

// Calls back for the leaves the segment may touch, nearer side first at each split. Returns 0 as
// soon as a callback returns 0, otherwise 1. The data and its tree must exist.
i32 CollisionWalkLine(const CollisionData* data, const Vector3& start, const Vector3& end,
                      CollisionLeafCallBack callBack, void* context) {
    const CollisionTree* tree = data->tree;
    std::vector<LineVisit> stack;
    // A tree of one leaf has no splits, so the walk starts at leaf 0; otherwise it starts at split
    // 0.
    stack.push_back(LineVisit{tree->numLeaves > 1 ? CollisionChildSplit : CollisionChildLeaf, 0, start, end});
    while (!stack.empty()) {
        const LineVisit visit = stack.back();
        stack.pop_back();
        if (visit.kind == CollisionChildLeaf) {
            if (!callBack(data, tree->leaves[visit.index], context)) return 0;
            continue;
        }
        const CollisionSplit& split = tree->splits[visit.index];
        const f32 s = Coordinate(visit.start, split.axis), e = Coordinate(visit.end, split.axis);
        // Both bounds move outward, and the clipping uses the same widened values as the side
        // tests.
        const f32 leftBound = split.leftBound + Slack(split.leftBound);
        const f32 rightBound = split.rightBound - Slack(split.rightBound);
        const bool left = std::fmin(s, e) <= leftBound;
        const bool right = std::fmax(s, e) >= rightBound;
        LineVisit leftVisit{split.leftKind, split.leftIndex, {}, {}};
        LineVisit rightVisit{split.rightKind, split.rightIndex, {}, {}};
        // Each child receives only its own part of the segment, so deeper splits on other axes can
        // rule out more.
        if (left) Clip(visit.start, visit.end, split.axis, leftBound, true, &leftVisit.start, &leftVisit.end);
        if (right) Clip(visit.start, visit.end, split.axis, rightBound, false, &rightVisit.start, &rightVisit.end);
        // The start's side is visited first: it goes on the stack last.
        const bool startRight = s > split.leftBound;
        if (startRight) {
            if (left) stack.push_back(leftVisit);
            if (right) stack.push_back(rightVisit);
        } else {
            if (right) stack.push_back(rightVisit);
            if (left) stack.push_back(leftVisit);
        }
    }
    return 1;
}

// Visits leaves by box overlap with the same root choice and stop rule as the line walk, but
// passes the box down unclipped.
i32 CollisionWalkBox(const CollisionData* data, const BBox& box, CollisionLeafCallBack callBack, void* context) {
    const CollisionTree* tree = data->tree;
    struct Visit {
        u8 kind;
        u16 index;
    };
    std::vector<Visit> stack{{tree->numLeaves > 1 ? CollisionChildSplit : CollisionChildLeaf, 0}};
    while (!stack.empty()) {
        const Visit visit = stack.back();
        stack.pop_back();
        if (visit.kind == CollisionChildLeaf) {
            if (!callBack(data, tree->leaves[visit.index], context)) return 0;
            continue;
        }
        const CollisionSplit& split = tree->splits[visit.index];
        const f32 low = Coordinate(box.inf, split.axis), high = Coordinate(box.sup, split.axis);
        if (low < split.leftBound) {
            // The right child is pushed first so that the left one is popped first.
            if (high >= split.rightBound) stack.push_back({split.rightKind, split.rightIndex});
            stack.push_back({split.leftKind, split.leftIndex});
        } else {
            // No test of the right bound is needed for a built tree: its left bound is never below
            // its right bound, so a box starting at or beyond the left one reaches the right one
            // too.
            stack.push_back({split.rightKind, split.rightIndex});
        }
    }
    return 1;
}

i32 CollisionStreamSize(const CollisionData* data) {
    if (!data) return 0;
    // There are 8 bytes of counts, 16 per split, 4 per leaf and 4 per map entry; with one split
    // fewer than leaves this is 20 * leaves - 16. For 3 leaves and 10 triangles it gives 92.
    return 8 + 20 * data->tree->numLeaves - 16 + 4 * data->numTriangles;
}

Stream* CollisionStreamWrite(Stream* stream, const CollisionData* data) {
    BodyWriter out;
    const CollisionTree* tree = data->tree;
    out.U32(static_cast<u32>(tree->numLeaves));
    out.U32(static_cast<u32>(data->numTriangles));
    for (i32 i = 0; i < tree->numLeaves - 1; ++i) {
        const CollisionSplit& s = tree->splits[i];
        // The axis fills the upper 16 bits, and the child kinds take one byte each below it.
        // CollisionStreamRead unpacks the same layout.
        out.U32(u32{s.axis} << 16 | u32{s.leftKind} << 8 | s.rightKind);
        out.U32(u32{s.leftIndex} << 16 | s.rightIndex);
        out.F32(&s.leftBound, 1);
        out.F32(&s.rightBound, 1);
    }
    for (i32 i = 0; i < tree->numLeaves; ++i) out.U32(u32{tree->leaves[i].count} << 16 | tree->leaves[i].start);
    for (i32 t = 0; t < data->numTriangles; ++t) out.U32(data->triangleMap[t]);
    return StreamWrite(stream, out.bytes.data(), out.bytes.size());
}

// The length must match the two counts exactly. The result is a single engine allocation, to be
// released with CollisionDataDestroy, or null on failure.
CollisionData* CollisionStreamRead(Stream* stream, i32 length, i32 ownerTriangles) {
    u8 counts[8];
    if (length < 8 || StreamRead(stream, counts, sizeof(counts)) != sizeof(counts)) return nullptr;
    const i32 numLeaves = LE_ReadI32(counts);
    const i32 numTriangles = LE_ReadI32(counts + 4);
    // Bounding the counts first keeps the sizes computed from them small, and at least one leaf is
    // required because the walks start from one.
    if (numLeaves < 1 || numLeaves > CollisionMaxTriangles || numTriangles < 0 ||
        numTriangles > CollisionMaxTriangles ||
        i64{length} != 8 + 20 * i64{numLeaves} - 16 + 4 * i64{numTriangles}) {
        ErrorReport(CoreModuleId, ErrRead);
        return nullptr;
    }
    std::vector<u8> body;
    if (!StreamReadBody(stream, static_cast<std::size_t>(length) - 8, body)) return nullptr;
    const std::size_t splits = static_cast<std::size_t>(numLeaves - 1);
    // Header, tree, splits, leaves and map lie in this order in one block, and the pointers below
    // step through it the same way.
    const std::size_t bytes = sizeof(CollisionData) + sizeof(CollisionTree) + splits * sizeof(CollisionSplit) +
                              static_cast<std::size_t>(numLeaves) * sizeof(CollisionLeaf) +
                              static_cast<std::size_t>(numTriangles) * sizeof(u16);
    auto* data = static_cast<CollisionData*>(engineInstance->memoryFuncs.alloc(bytes));
    if (!data) {
        ErrorReport(CollisionPluginId, ErrOutOfMemory, bytes);
        return nullptr;
    }
    auto* tree = reinterpret_cast<CollisionTree*>(data + 1);
    auto* splitNodes = reinterpret_cast<CollisionSplit*>(tree + 1);
    auto* leaves = reinterpret_cast<CollisionLeaf*>(splitNodes + splits);
    auto* map = reinterpret_cast<u16*>(leaves + numLeaves);
    *tree = CollisionTree{numLeaves, splits ? splitNodes : nullptr, leaves};
    *data = CollisionData{CollisionDataInOneBlock, tree, numTriangles, map};
    BodyReader in(body);
    u32 words[2];
    // Failures are gathered here instead of returning at once, so that a single place frees the
    // block and reports the error.
    bool valid = true;
    for (std::size_t i = 0; i < splits; ++i) {
        CollisionSplit& s = splitNodes[i];
        f32 bounds[2];
        in.U32(&words[0]);
        in.U32(&words[1]);
        in.F32(bounds, 2);
        const u32 axis = words[0] >> 16;
        valid = valid && axis <= 8;
        s = CollisionSplit{static_cast<u16>(axis), static_cast<u8>(words[0] >> 8), static_cast<u8>(words[0]),
                           static_cast<u16>(words[1] >> 16), static_cast<u16>(words[1]), bounds[0], bounds[1]};
    }
    for (i32 i = 0; i < numLeaves; ++i) {
        in.U32(&words[0]);
        leaves[i] = CollisionLeaf{static_cast<u16>(words[0] >> 16), static_cast<u16>(words[0])};
    }
    for (i32 t = 0; t < numTriangles; ++t) {
        in.U32(&words[0]);
        // The test precedes the narrowing, since 65536 would otherwise turn into a plausible entry
        // 0.
        valid = valid && words[0] <= 0xFFFF;
        map[t] = static_cast<u16>(words[0]);
    }
    // ownerTriangles bounds the map entries, so the tree is tied to the geometry it was read for.
    if (!valid || !ValidTree(*tree, numTriangles, ownerTriangles, map)) {
        // One call releases the tree, the leaves and the map as well, as they share the block.
        engineInstance->memoryFuncs.free(data);
        ErrorReport(CoreModuleId, ErrRead);
        return nullptr;
    }
    return data;
}
