#include "phcollide/obbtree.h"

#include <vector>

#include "phbase/stream/inputstream.h"
#include "phcollide/kdoptree.h"
#include "phcollide/obbfitter.h"
#include "phcollide/trianglesplit.h"

namespace {

using TriangleList = std::vector<const IndexTriangle*>;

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

ObbTreeNode* readNode(const phTriangleStore& geometry, InputStream& stream, const ObbTreeNode* parent, int depth,
                      bool& ok) {
    if (depth > TriangleSplit::MAX_TREE_DEPTH) {
        ok = false;
        return nullptr;
    }
    const u32 header = static_cast<u32>(stream.readInt32());
    Obb box;
    if (!box.read(stream)) {
        ok = false;
        return nullptr;
    }
    ObbTreeNode* node = phNew<ObbTreeNode>(MEMCLASS_BV_TREE);
    node->obb = box;
    setRelative(*node, parent);
    if (header & KdopTreeFormat::HAS_FIRST) node->first = readNode(geometry, stream, node, depth + 1, ok);
    if (ok && (header & KdopTreeFormat::HAS_SECOND)) node->second = readNode(geometry, stream, node, depth + 1, ok);
    if (ok && !node->first && !node->second) {
        const u32 index = header & KdopTreeFormat::INDEX_MASK;
        if (index >= geometry.getTriangleCount()) ok = false;
        else node->triangle = &geometry.getTriangle(index);
    }
    return node;
}

}  // namespace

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
    holder.root = readNode(geometry, stream, nullptr, 0, ok);
    if (!ok) {
        delete holder.root;
        holder.root = nullptr;
    }
    return ok;
}
