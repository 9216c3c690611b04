#pragma once
// A binary tree of k-DOPs over the triangles of a polygon geometry, built by
// centroid splits, readable from its stream form, and its overlap queries.
#include <vector>

#include "base/types.h"
#include "phbase/object/physicsroot.h"
#include "phcollide/kdop.h"
#include "phcollide/trianglestore.h"

class InputStream;

// Leaves hold one triangle and its k-DOP; inner nodes the union of their
// children's.
class BvTreeNode : public PhysicsRoot {
public:
    ~BvTreeNode() override;

    BvTreeNode* first = nullptr;
    BvTreeNode* second = nullptr;
    const IndexTriangle* triangle = nullptr;
    Kdop kdop;
};

// The k-DOP tree of one geometry.
class KdopTreeHolder : public PhysicsRoot {
public:
    // Builds the tree over every triangle of geometry (no root without
    // triangles).
    explicit KdopTreeHolder(const phTriangleStore& geometry);
    KdopTreeHolder() = default;
    ~KdopTreeHolder() override;

    BvTreeNode* root = nullptr;
};

namespace KdopTree {

// Replaces the holder's tree by the one in stream (per node seven minima and
// seven maxima, see BvTreeStream). Leaves take their
// triangle from geometry and recompute their k-DOP from it. False (and no
// tree) when the stream ends early, names a triangle the geometry lacks or
// nests deeper than the trees are built.
bool read(KdopTreeHolder& holder, const phTriangleStore& geometry, InputStream& stream);

// Appends the triangles of the leaves whose k-DOP overlaps q (touching
// counts); 1 when any was found.
u8 queryOverlaps(const Kdop& q, std::vector<const IndexTriangle*>& out, const BvTreeNode* node);
// The same with the ray's slab test.
u8 queryWith(const KdopRay& ray, std::vector<const IndexTriangle*>& out, const BvTreeNode* node);

}  // namespace KdopTree
