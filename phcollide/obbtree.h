#pragma once
// A binary tree of oriented boxes over the triangles of a polygon geometry:
// each node's box is fitted to its triangles, and each node keeps its box's
// placement relative to its parent's so that walks can carry a transform
// down the tree.
#include "base/types.h"
#include "phbase/math/transform.h"
#include "phbase/object/physicsroot.h"
#include "phcollide/obb.h"
#include "phcollide/trianglestore.h"

class InputStream;

class ObbTreeNode : public PhysicsRoot {
public:
    ~ObbTreeNode() override;

    ObbTreeNode* first = nullptr;
    ObbTreeNode* second = nullptr;
    Obb obb;
    // The leaf's triangle; null in inner nodes.
    const IndexTriangle* triangle = nullptr;
    // The parent's box transform inverted times this one's; the root's own.
    Transform relative = kIdentityTransform;
};

// The OBB tree of one geometry.
class ObbTreeHolder : public PhysicsRoot {
public:
    // Builds the tree over every triangle of geometry.
    explicit ObbTreeHolder(const phTriangleStore& geometry);
    ObbTreeHolder() = default;
    ~ObbTreeHolder() override;

    ObbTreeNode* root = nullptr;
};

namespace ObbTree {

// Replaces the holder's tree by the one in stream: per node in pre-order a
// u32 header (as the k-DOP tree's), the node's box, then the children. False
// (and no tree) when the stream ends early, names a triangle the geometry
// lacks or nests deeper than the trees are built.
bool read(ObbTreeHolder& holder, const phTriangleStore& geometry, InputStream& stream);

}  // namespace ObbTree
