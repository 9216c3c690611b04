// Building the collision tree: a region of triangles is split at the vertex
// coordinate, near the median on one of the axes, that gives the cheapest
// pair of children; regions too small or too deep become leaves.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "renderlib/plugin/collis/collistree.h"
#include "renderlib/src/engine.h"

namespace {

// Turns a triangle list into a tree held in flat arrays, in two stages. Builder works recursively
// on runs of one shared triangle order: it picks a split, reorders the run so that each child owns
// a contiguous piece, and recurses. The tree it makes is of separately allocated nodes, whose
// split and leaf counts give the size of the final arrays. Flattener then fills those arrays, so
// it must run after the build is complete. The final triangle order becomes the map that leaves
// refer to. The root has depth 0, and a node at depth 31 may still split, so leaves reach depth
// 32.
constexpr i32 MaxDepth = 31;
constexpr i32 MinSplitTriangles = 4;
// The limit is per axis and counts the values really tried, not the near duplicates skipped.
constexpr i32 MaxCandidates = 50;
constexpr f32 Quantisation = 50.0f;
constexpr f32 SpreadFraction = 0.0001f;

f32 Coordinate(const Vector3& v, int axis) { return axis == 0 ? v.x : axis == 1 ? v.y : v.z; }
// The writable form lets Build cut one face of a child's box.
f32& Coordinate(Vector3& v, int axis) { return axis == 0 ? v.x : axis == 1 ? v.y : v.z; }

// Relative cost of searching a child of n triangles.
f32 SearchCost(i32 n) {
    // With k = floor(log2 n) the result is k + 2 - 2^(k+1) / n, the average leaf depth of a
    // balanced binary tree: 0 for n = 1, 1 for n = 2, 5/3 for n = 3 and 2 for n = 4. n must be at
    // least 1, which TrySplit ensures by rejecting empty sides first.
    const int k = static_cast<int>(std::floor(std::log2(static_cast<f32>(n))));
    return static_cast<f32>(k + 2) - std::ldexp(2.0f, k) / static_cast<f32>(n);
}

// A region of the tree under construction. start and count name a run in the builder's triangle
// order, not triangle numbers. The axis, bounds and children have a meaning only when leaf is
// false.
struct BuildNode {
    bool leaf;
    i32 start;
    i32 count;
    int axis;
    f32 leftBound;
    f32 rightBound;
    std::unique_ptr<BuildNode> left;
    std::unique_ptr<BuildNode> right;
};

struct Split {
    // -1 means that no split was found yet, so TrySplit accepts the first usable one whatever its
    // cost.
    int axis = -1;
    f32 value = 0.0f;
    f32 leftBound = 0.0f;
    f32 rightBound = 0.0f;
    f32 cost = 0.0f;
};

class Builder {
public:
    // The vertex and triangle arrays are borrowed and must outlive the builder. The stride counts
    // u16 elements from one triangle to the next, and vertex indices must be below numVertices
    // because they also index used_.
    Builder(const Vector3* vertices, i32 numVertices, const u16* triangles, std::size_t stride, i32 numTriangles)
        : vertices_(vertices), triangles_(triangles), stride_(stride), used_(static_cast<std::size_t>(numVertices)) {
        order_.resize(static_cast<std::size_t>(numTriangles));
        for (i32 t = 0; t < numTriangles; ++t) order_[static_cast<std::size_t>(t)] = static_cast<u16>(t);
    }

    // The box must enclose the run's triangles. Depth grows by one per level, and a node stays a
    // leaf when it is too deep, has fewer than four triangles or FindSplit finds nothing.
    std::unique_ptr<BuildNode> Build(i32 start, i32 count, const BBox& box, i32 depth) {
        auto node = std::make_unique<BuildNode>();
        node->start = start;
        node->count = count;
        node->leaf = true;
        Split split;
        if (depth <= MaxDepth && count >= MinSplitTriangles && FindSplit(start, count, box, &split)) {
            // Partition has to come before the recursion, since the children are given as the
            // first leftCount entries of the run and the rest.
            const i32 leftCount = Partition(start, count, split);
            // Only the face on the split axis moves. The two boxes overlap when triangles straddle
            // the split value, because each bound takes in the reach of its own side.
            BBox leftBox = box, rightBox = box;
            Coordinate(leftBox.sup, split.axis) = split.leftBound;
            Coordinate(rightBox.inf, split.axis) = split.rightBound;
            node->leaf = false;
            node->axis = split.axis;
            node->leftBound = split.leftBound;
            node->rightBound = split.rightBound;
            node->left = Build(start, leftCount, leftBox, depth + 1);
            node->right = Build(start + leftCount, count - leftCount, rightBox, depth + 1);
        }
        if (!node->leaf) ++splits;
        else ++leaves;
        return node;
    }

    const std::vector<u16>& Order() const { return order_; }
    // Sizes for the final arrays. Each split has two children, so leaves ends up as splits + 1.
    i32 splits = 0;
    i32 leaves = 0;

private:
    const Vector3& Vertex(u16 triangle, int corner) const {
        return vertices_[triangles_[triangle * stride_ + static_cast<std::size_t>(corner)]];
    }

    // The vertices the region's triangles use, each once.
    std::vector<u16> UsedVertices(i32 start, i32 count) {
        std::vector<u16> used;
        for (i32 t = start; t < start + count; ++t)
            for (int c = 0; c < 3; ++c) {
                const u16 v = triangles_[order_[static_cast<std::size_t>(t)] * stride_ + static_cast<std::size_t>(c)];
                if (used_[v]) continue;
                used_[v] = true;
                used.push_back(v);
            }
        // Clearing just the flags that were set leaves used_ all false for the next region without
        // a pass over the whole mesh.
        for (u16 v : used) used_[v] = false;
        return used;
    }

    // Sides of the region's triangles at a value on an axis: the reach of
    // straddling triangles widens the bounds.
    bool TrySplit(i32 start, i32 count, int axis, f32 value, const BBox& box, f32 extent, f32 weight, Split* best) {
        i32 left = 0, right = 0;
        f32 leftReach = 0.0f, rightReach = 0.0f;
        for (i32 t = start; t < start + count; ++t) {
            const u16 triangle = order_[static_cast<std::size_t>(t)];
            f32 lo = Coordinate(Vertex(triangle, 0), axis), hi = lo;
            for (int c = 1; c < 3; ++c) {
                lo = std::min(lo, Coordinate(Vertex(triangle, c), axis));
                hi = std::max(hi, Coordinate(Vertex(triangle, c), axis));
            }
            // A triangle lying wholly in the split plane fails this test and goes right through
            // the next one, so it is counted once. Partition repeats these tests.
            if (hi <= value && !(lo == value && hi == value)) {
                ++left;
            } else if (lo >= value) {
                // A straddling triangle goes to the side holding its longer part, ties to the
                // left. At value 10, one from 8 to 13 goes right and pulls rightBound down to 8;
                // one from 6 to 11 goes left and pushes leftBound up to 11.
                ++right;
            } else if (hi - value > value - lo) {
                ++right;
                rightReach = std::max(rightReach, value - lo);
            } else {
                ++left;
                leftReach = std::max(leftReach, hi - value);
            }
        }
        // A split with an empty side would make no progress, and SearchCost cannot take zero.
        if (left == 0 || right == 0) return false;
        const f32 leftBound = value + leftReach;
        const f32 rightBound = value - rightReach;
        // Each side costs its share of the box's extent times its search cost, so overlap makes a
        // split dearer. Dividing by a weight below 1 penalises short axes.
        const f32 cost = ((SearchCost(left) * (leftBound - Coordinate(box.inf, axis)) +
                           SearchCost(right) * (Coordinate(box.sup, axis) - rightBound)) /
                          extent) /
                         weight;
        // Equal costs keep the earlier split, so the order of axes and candidates decides ties.
        if (best->axis >= 0 && !(cost < best->cost)) return false;
        *best = Split{axis, value, leftBound, rightBound, cost};
        return true;
    }

    bool FindSplit(i32 start, i32 count, const BBox& box, Split* best) {
        const f32 extent[3] = {box.sup.x - box.inf.x, box.sup.y - box.inf.y, box.sup.z - box.inf.z};
        int largest = 0;
        for (int a = 1; a < 3; ++a)
            if (extent[a] > extent[largest]) largest = a;
        // A flat region has no axis to divide.
        if (!(extent[largest] > 0.0f)) return false;
        std::vector<u16> vertices = UsedVertices(start, count);
        const std::size_t n = vertices.size();
        for (int axis = 0; axis < 3; ++axis) {
            if (!(extent[axis] > 0.0f) || n == 0) continue;
            f32 weight = extent[axis] / extent[largest];
            // An axis at least half as long as the largest gets weight 1 or just above 0.5 up to
            // it: a ratio of 0.2 gives 0.7, and 0.5 gives 1.
            weight = weight <= 0.5f ? weight + 0.5f : 1.0f;
            std::sort(vertices.begin(), vertices.end(),
                      [&](u16 a, u16 b) { return Coordinate(vertices_[a], axis) < Coordinate(vertices_[b], axis); });
            std::vector<f32> candidates;
            // Takes the middle half of the sorted vertices: for n = 8, positions 2 to 6. With n at
            // least 1 the list is never empty, so front and back are valid.
            for (std::size_t i = n / 4; i <= n / 4 + n / 2 && i < n; ++i)
                candidates.push_back(Coordinate(vertices_[vertices[i]], axis));
            const f32 median = Coordinate(vertices_[vertices[n / 2]], axis);
            // This must be read while the candidates are still in ascending order; the sort below
            // rearranges them by distance from the median.
            const f32 spread = candidates.back() - candidates.front();
            f32 scale = 0.0f;
            if (spread >= SpreadFraction * extent[largest] && spread > 0.0f) {
                scale = Quantisation / spread;
                std::stable_sort(candidates.begin(), candidates.end(),
                                 [&](f32 a, f32 b) { return std::fabs(a - median) < std::fabs(b - median); });
            } else {
                candidates.assign(1, median);
            }
            int tried = 0;
            f32 lastKey = 0.0f;
            for (f32 value : candidates) {
                if (tried == MaxCandidates) break;
                // Rounding merges close values. Over a spread of 10 the scale is 5, so 4.02 and
                // 4.05 both give key 20 and the second is skipped if it follows directly. Only the
                // last key is compared.
                const f32 key = std::round(value * scale);
                if (tried > 0 && key == lastKey) continue;
                lastKey = key;
                ++tried;
                TrySplit(start, count, axis, value, box, extent[axis], weight, best);
            }
        }
        return best->axis >= 0;
    }

    // The left triangles to the front of the region's run; their count.
    i32 Partition(i32 start, i32 count, const Split& split) {
        auto first = order_.begin() + start;
        // These tests must agree with TrySplit. If a triangle changed sides here, the count and
        // bounds chosen there would no longer describe the children.
        auto middle = std::stable_partition(first, first + count, [&](u16 triangle) {
            f32 lo = Coordinate(Vertex(triangle, 0), split.axis), hi = lo;
            for (int c = 1; c < 3; ++c) {
                lo = std::min(lo, Coordinate(Vertex(triangle, c), split.axis));
                hi = std::max(hi, Coordinate(Vertex(triangle, c), split.axis));
            }
            if (lo == split.value && hi == split.value) return false;
            if (hi <= split.value) return true;
            if (lo >= split.value) return false;
            return !(hi - split.value > split.value - lo);
        });
        return static_cast<i32>(middle - first);
    }

    const Vector3* vertices_;
    const u16* triangles_;
    std::size_t stride_;
    std::vector<bool> used_;
    // A permutation of the triangle numbers; every node's run is a slice of it.
    std::vector<u16> order_;
};

// Split nodes depth first, left first; leaves in the order they are met.
struct Flattener {
    CollisionTree* tree;
    i32 nextSplit = 0;
    i32 nextLeaf = 0;

    // Writes a node's kind and index into its parent's fields, then descends. The slot is taken
    // before the children are visited, so the root split is 0 and a child split has a higher index
    // than its parent, as ValidTree demands.
    void Child(const BuildNode& node, u8* kind, u16* index) {
        if (node.leaf) {
            *kind = CollisionChildLeaf;
            *index = static_cast<u16>(nextLeaf);
            tree->leaves[nextLeaf++] = CollisionLeaf{static_cast<u16>(node.count), static_cast<u16>(node.start)};
            return;
        }
        *kind = CollisionChildSplit;
        *index = static_cast<u16>(nextSplit);
        CollisionSplit& split = tree->splits[nextSplit++];
        // The axis is stored as 0, 4 or 8, the form the tree walks compare against.
        split.axis = static_cast<u16>(4 * node.axis);
        split.leftBound = node.leftBound;
        split.rightBound = node.rightBound;
        Child(*node.left, &split.leftKind, &split.leftIndex);
        Child(*node.right, &split.rightKind, &split.rightIndex);
    }
};

}  // namespace

CollisionData* CollisionBuildData(const Vector3* vertices, i32 numVertices, const u16* triangles,
                                  std::size_t triangleStride, i32 numTriangles) {
    if (numTriangles <= 0 || numTriangles > CollisionMaxTriangles || numVertices <= 0) return nullptr;
    // Starting from a real vertex avoids needing artificial extreme values.
    BBox box{vertices[triangles[0]], vertices[triangles[0]]};
    for (i32 t = 0; t < numTriangles; ++t)
        for (std::size_t c = 0; c < 3; ++c) {
            const Vector3& v = vertices[triangles[static_cast<std::size_t>(t) * triangleStride + c]];
            box.inf = Vector3{std::min(box.inf.x, v.x), std::min(box.inf.y, v.y), std::min(box.inf.z, v.z)};
            box.sup = Vector3{std::max(box.sup.x, v.x), std::max(box.sup.y, v.y), std::max(box.sup.z, v.z)};
        }
    std::unique_ptr<BuildNode> root;
    Builder builder(vertices, numVertices, triangles, triangleStride, numTriangles);
    try {
        root = builder.Build(0, numTriangles, box, 0);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    const std::size_t mapBytes = sizeof(u16) * static_cast<std::size_t>(numTriangles);
    // The triangle map shares the block of the data header, while the tree gets its own block, so
    // the flags stay 0 for CollisionDataDestroy.
    auto* data = static_cast<CollisionData*>(engineInstance->memoryFuncs.alloc(sizeof(CollisionData) + mapBytes));
    const std::size_t treeBytes = sizeof(CollisionTree) + sizeof(CollisionSplit) * static_cast<std::size_t>(builder.splits) +
                                  sizeof(CollisionLeaf) * static_cast<std::size_t>(builder.leaves);
    auto* tree = static_cast<CollisionTree*>(data ? engineInstance->memoryFuncs.alloc(treeBytes) : nullptr);
    // A failed first allocation also ends here, because the tree is then not requested.
    if (!tree) {
        if (data) engineInstance->memoryFuncs.free(data);
        return nullptr;
    }
    tree->numLeaves = builder.leaves;
    tree->splits = builder.splits ? reinterpret_cast<CollisionSplit*>(tree + 1) : nullptr;
    // The leaves follow directly after the splits; with no splits they start right behind the tree
    // header.
    tree->leaves = reinterpret_cast<CollisionLeaf*>(reinterpret_cast<u8*>(tree + 1) +
                                                    sizeof(CollisionSplit) * static_cast<std::size_t>(builder.splits));
    Flattener flattener{tree};
    u8 rootKind = 0;
    u16 rootIndex = 0;
    flattener.Child(*root, &rootKind, &rootIndex);
    *data = CollisionData{0, tree, numTriangles, reinterpret_cast<u16*>(data + 1)};
    // A leaf's start and count select entries of this map, which lead back to the geometry's
    // triangle numbers.
    std::memcpy(data->triangleMap, builder.Order().data(), mapBytes);
    return data;
}

void CollisionDataDestroy(CollisionData* data) {
    if (!data) return;
    // Data read from a stream holds its tree inside its own block, so only a separate tree is
    // freed, and before the header that points to it.
    if (!(data->flags & CollisionDataInOneBlock) && data->tree) engineInstance->memoryFuncs.free(data->tree);
    engineInstance->memoryFuncs.free(data);
}
