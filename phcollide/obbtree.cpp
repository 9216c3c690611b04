/*
 * Makes a tree of boxes either by fitting and splitting triangles from the top down or by reading
 * stored boxes. Both ways fill a node's box before its children are placed, because setRelative
 * needs the parent's box. Leaves point into the triangle store, which therefore has to outlive the
 * tree.
 */
#include "phcollide/obbtree.h"

#include <vector>

#include "phcollide/bvtreestream.h"
#include "phcollide/obbfitter.h"
#include "phcollide/trianglesplit.h"

namespace {

using TriangleList = std::vector<const IndexTriangle*>;

// With unrotated boxes, a parent at x = 3 and a child at x = 5 give a relative x of 2.
void setRelative(ObbTreeNode& node, const ObbTreeNode* parent) {
    if (!parent) {
        node.relative = node.obb.transform;
        return;
    }
    Transform inverseParent;
    parent->obb.transform.getInverse(inverseParent);
    inverseParent.mul(node.relative, node.obb.transform);
}

ObbTreeNode* buildNode(const phTriangleStore& geometry, const TriangleList& list, const ObbTreeNode* parent,
                       int depth) {
    if (list.empty()) return nullptr;
    ObbTreeNode* node = phNew<ObbTreeNode>(MEMCLASS_BV_TREE);
    // The fitter wants the triangles in one contiguous array, while the list holds pointers.
    std::vector<IndexTriangle> triangles;
    triangles.reserve(list.size());
    for (const IndexTriangle* t : list) triangles.push_back(*t);
    ObbFitter::fitObb(node->obb, geometry.getVertices(), triangles.data(), static_cast<u32>(triangles.size()));
    setRelative(*node, parent);
    if (list.size() == 1) {
        node->triangle = list[0];
        return node;
    }
    TriangleList first, second;
    TriangleSplit::split(geometry.getVertices(), list, depth, first, second);
    node->first = buildNode(geometry, first, node, depth + 1);
    node->second = buildNode(geometry, second, node, depth + 1);
    return node;
}

}  // namespace

// Each node owns its children, so deleting the root frees the whole tree.
ObbTreeNode::~ObbTreeNode() {
    delete first;
    delete second;
}

ObbTreeHolder::ObbTreeHolder(const phTriangleStore& geometry) {
    TriangleList list;
    list.reserve(geometry.getTriangleCount());
    for (u32 i = 0; i < geometry.getTriangleCount(); ++i) list.push_back(&geometry.getTriangle(i));
    root = buildNode(geometry, list, nullptr, 0);
}

ObbTreeHolder::~ObbTreeHolder() { delete root; }

bool ObbTree::read(ObbTreeHolder& holder, const phTriangleStore& geometry, InputStream& stream) {
    delete holder.root;
    bool ok = true;
    const auto readBox = [&](ObbTreeNode& node, const ObbTreeNode* parent) {
        if (!node.obb.read(stream)) return false;
        setRelative(node, parent);
        return true;
    };
    holder.root = BvTreeStream::readNode<ObbTreeNode>(geometry, stream, nullptr, 0, ok, readBox);
    // A failed read may leave a partial tree, which is dropped so that the holder ends up with
    // none.
    if (!ok) {
        delete holder.root;
        holder.root = nullptr;
    }
    return ok;
}
