/*
 * Builds a binary tree over triangles from the top down, fits its bounds from the leaves up, and
 * gathers triangles by walking it and skipping subtrees whose bounds miss. A tree can also come
 * from a stream, in which case only the leaves are refitted. Nodes own their children, but leaves
 * merely point at triangles of the geometry, which must therefore outlive the tree.
 */
#include "phcollide/kdoptree.h"

#include <algorithm>

#include "phcollide/bvtreestream.h"
#include "phcollide/trianglesplit.h"

namespace {

using TriangleList = std::vector<const IndexTriangle*>;

Kdop triangleKdop(const phTriangleStore& geometry, const IndexTriangle& t) {
    Kdop k;
    // Passing the vertices as a plain float array relies on Vector4 being four consecutive floats.
    Kdop::fromTriangle(k, &geometry.getVertices()->x, t.indices);
    return k;
}

BvTreeNode* buildNode(const phTriangleStore& geometry, const TriangleList& list, int depth) {
    if (list.empty()) return nullptr;
    BvTreeNode* node = phNew<BvTreeNode>(MEMCLASS_BV_TREE);
    if (list.size() == 1) {
        node->triangle = list[0];
        node->kdop = triangleKdop(geometry, *list[0]);
        return node;
    }
    // Starts inverted because refit only widens bounds with min and max.
    node->kdop.setEmpty();
    TriangleList first, second;
    // The recursion ends only if split hands each side fewer triangles than list holds.
    TriangleSplit::split(geometry.getVertices(), list, depth, first, second);
    node->first = buildNode(geometry, first, depth + 1);
    node->second = buildNode(geometry, second, depth + 1);
    return node;
}

// Post-order: an inner node bounds its children.
void refit(BvTreeNode* node) {
    if (!node || node->triangle) return;
    refit(node->first);
    refit(node->second);
    for (const BvTreeNode* child : {node->first, node->second}) {
        if (!child) continue;
        for (int i = 0; i < Kdop::DIRECTION_COUNT; ++i) {
            node->kdop.min[i] = std::min(node->kdop.min[i], child->kdop.min[i]);
            node->kdop.max[i] = std::max(node->kdop.max[i], child->kdop.max[i]);
        }
    }
}

// The leaves' k-DOPs are their triangles' own, whatever the stream held.
void refitLeaves(const phTriangleStore& geometry, BvTreeNode* node) {
    if (!node) return;
    if (node->triangle) node->kdop = triangleKdop(geometry, *node->triangle);
    refitLeaves(geometry, node->first);
    refitLeaves(geometry, node->second);
}

bool slabsOverlap(const Kdop& a, const Kdop& b) {
    for (int i = 0; i < Kdop::DIRECTION_COUNT; ++i)
        if (a.max[i] < b.min[i] || a.min[i] > b.max[i]) return false;
    return true;
}

// A leaf is reported as soon as its k-DOP passes, without a test of the triangle itself, so the
// results are candidates for an exact test.
template <class Test>
u8 collect(Test overlaps, TriangleList& out, const BvTreeNode* node) {
    if (!node || !overlaps(node->kdop)) return 0;
    if (node->triangle) {
        out.push_back(node->triangle);
        return 1;
    }
    // Both sides are walked before their results are joined, so a find in first does not cut off
    // second.
    const u8 a = collect(overlaps, out, node->first);
    const u8 b = collect(overlaps, out, node->second);
    return a | b;
}

}  // namespace

BvTreeNode::~BvTreeNode() {
    delete first;
    delete second;
}

KdopTreeHolder::KdopTreeHolder(const phTriangleStore& geometry) {
    TriangleList list;
    list.reserve(geometry.getTriangleCount());
    for (u32 i = 0; i < geometry.getTriangleCount(); ++i) list.push_back(&geometry.getTriangle(i));
    root = buildNode(geometry, list, 0);
    refit(root);
}

KdopTreeHolder::~KdopTreeHolder() { delete root; }

bool KdopTree::read(KdopTreeHolder& holder, const phTriangleStore& geometry, InputStream& stream) {
    // The old tree goes first, so it is lost even when the read fails.
    delete holder.root;
    bool ok = true;
    const auto readKdop = [&](BvTreeNode& node, const BvTreeNode*) {
        for (f32& v : node.kdop.min) v = stream.readFloat32();
        for (f32& v : node.kdop.max) v = stream.readFloat32();
        return true;
    };
    holder.root = BvTreeStream::readNode<BvTreeNode>(geometry, stream, nullptr, 0, ok, readKdop);
    if (ok) refitLeaves(geometry, holder.root);
    // Whatever was read before a failure is dropped, so the holder ends with a whole tree or none.
    if (!ok) {
        delete holder.root;
        holder.root = nullptr;
    }
    return ok;
}

u8 KdopTree::queryOverlaps(const Kdop& q, TriangleList& out, const BvTreeNode* node) {
    return collect([&](const Kdop& k) { return slabsOverlap(k, q); }, out, node);
}

u8 KdopTree::queryWith(const KdopRay& ray, TriangleList& out, const BvTreeNode* node) {
    return collect([&](const Kdop& k) { return Kdop::intersectsRay(k, ray); }, out, node);
}
