/*
 * Descends bounding-volume trees and appends the triangles of leaves whose volumes still overlap.
 * Each step drops a separated pair, records a pair of leaves, or splits one side; where both sides
 * are trees with children, the larger volume is split. OBB nodes are placed relative to their
 * parent, so the OBB and MOPP walks compose a new transform at each descent, while the k-DOP walk
 * passes one transform down unchanged. Results are appended without clearing the lists, so paired
 * lists must have equal lengths on entry to stay aligned.
 */
#include "phcollide/trianglewalks.h"

#include "phcollide/kdop.h"
#include "phcollide/kdoptree.h"
#include "phcollide/moppqueries.h"
#include "phcollide/obboverlap.h"
#include "phcollide/obbtree.h"

namespace {

// A node with a single child still counts as an inner node, which is why the walks test each child
// for null.
bool hasChildren(const ObbTreeNode* node) { return node->first || node->second; }
bool hasChildren(const BvTreeNode* node) { return node->first || node->second; }

f32 boxVolume(const ObbTreeNode* node) {
    const Vector4& h = node->obb.halfExtents;
    // The factor 8 doubles all three half extents: 1, 2 and 3 give 2 x 4 x 6 = 48.
    return 8.0f * h.x * h.y * h.z;
}

// Directions 0 to 2 are the three axes.
f32 boxVolume(const BvTreeNode* node) {
    const Kdop& k = node->kdop;
    return (k.max[0] - k.min[0]) * (k.max[1] - k.min[1]) * (k.max[2] - k.min[2]);
}

// The placement of a child's box from its parent's.
Transform childPlacement(const Transform& parent, const ObbTreeNode* child) {
    Transform out;
    parent.mul(out, child->relative);
    return out;
}

// Both sides of the pair walk as one step: the first side's descent undoes
// the child's placement on the left.
void pairWalk(const ObbTreeNode* first, const ObbTreeNode* second, const Transform& relative, TriangleRefList& outFirst,
              TriangleRefList& outSecond, f32 tolerance) {
    if (ObbOverlap::disjointRelative(relative, first->obb.halfExtents, second->obb.halfExtents, tolerance)) return;
    if (!hasChildren(first) && !hasChildren(second)) {
        outFirst.push_back(first->triangle);
        outSecond.push_back(second->triangle);
        return;
    }
    // Splits the second side on equal volumes, or when the first is a leaf. Volumes 27 and 8 split
    // the first side if it has children. Past this branch the first side is sure to have children.
    if (hasChildren(second) && (!hasChildren(first) || boxVolume(first) <= boxVolume(second))) {
        for (const ObbTreeNode* child : {second->first, second->second})
            if (child) pairWalk(first, child, childPlacement(relative, child), outFirst, outSecond, tolerance);
        return;
    }
    for (const ObbTreeNode* child : {first->first, first->second}) {
        if (!child) continue;
        Transform inverse, placed;
        child->relative.getInverse(inverse);
        // Re-expresses the second box in the child's frame. With the second box 5 along x and the
        // child 2 along x, both unrotated, the new placement is 3 along x.
        inverse.mul(placed, relative);
        pairWalk(child, second, placed, outFirst, outSecond, tolerance);
    }
}

}  // namespace

namespace CollisionAgents {

void obbTreeBoxQuery(const Vector4& boxHalfExtents, const ObbTreeNode* node, const Transform& transform,
                     TriangleRefList& out, f32 tolerance) {
    if (ObbOverlap::disjointRelative(transform, boxHalfExtents, node->obb.halfExtents, tolerance)) return;
    if (!hasChildren(node)) {
        out.push_back(node->triangle);
        return;
    }
    for (const ObbTreeNode* child : {node->first, node->second})
        if (child) obbTreeBoxQuery(boxHalfExtents, child, childPlacement(transform, child), out, tolerance);
}

void obbTreePairWalk(const ObbTreeNode* first, const ObbTreeNode* second, const Transform& relative,
                     TriangleRefList& outFirst, TriangleRefList& outSecond, f32 tolerance) {
    // Both boxes are widened by the tolerance: half of it each.
    pairWalk(first, second, relative, outFirst, outSecond, 0.5f * tolerance);
}

void moppObbTreeWalk(const MoppCode& code, const ObbTreeNode* node, const Transform& transform,
                     PhysicsArray<MoppHitEntry>& outHits, TriangleRefList& outSecond, f32 tolerance) {
    if (!hasChildren(node)) {
        // One query can append several hits. Remembering the old size lets the loop add this
        // leaf's triangle once per new hit, keeping both lists in step.
        const i32 before = outHits.getSize();
        MoppObbQuery::collect(code, transform, node->obb.halfExtents, tolerance, outHits);
        for (i32 i = before; i < outHits.getSize(); ++i) outSecond.push_back(node->triangle);
        return;
    }
    // Inner nodes only ask whether anything is hit, so they add no entries; leaves skip this test
    // because collect does the whole query.
    if (!MoppObbQuery::anyHit(code, transform, node->obb.halfExtents, tolerance)) return;
    for (const ObbTreeNode* child : {node->first, node->second})
        if (child) moppObbTreeWalk(code, child, childPlacement(transform, child), outHits, outSecond, tolerance);
}

void kdopObbTreeWalk(const BvTreeNode* kdopNode, const ObbTreeNode* obbNode, const Transform& transform,
                     TriangleRefList& outFirst, TriangleRefList& outSecond, f32 tolerance) {
    Kdop q;
    // The box becomes a k-DOP in the first geometry's frame, so both volumes can be compared as
    // intervals along the same directions. One separated direction is enough to drop the pair.
    Kdop::fromOrientedBox(q, obbNode->obb, transform, tolerance);
    const Kdop& k = kdopNode->kdop;
    // Touching counts as overlap.
    for (int i = 0; i < Kdop::DIRECTION_COUNT; ++i)
        if (k.max[i] < q.min[i] || k.min[i] > q.max[i]) return;
    const bool kdopLeaf = !hasChildren(kdopNode);
    if (kdopLeaf && !hasChildren(obbNode)) {
        outFirst.push_back(kdopNode->triangle);
        outSecond.push_back(obbNode->triangle);
        return;
    }
    // The same choice as in the OBB pair walk: ties descend the OBB tree, and a k-DOP leaf forces
    // it.
    if (hasChildren(obbNode) && (kdopLeaf || boxVolume(kdopNode) <= boxVolume(obbNode))) {
        for (const ObbTreeNode* child : {obbNode->first, obbNode->second})
            if (child) kdopObbTreeWalk(kdopNode, child, transform, outFirst, outSecond, tolerance);
        return;
    }
    for (const BvTreeNode* child : {kdopNode->first, kdopNode->second})
        if (child) kdopObbTreeWalk(child, obbNode, transform, outFirst, outSecond, tolerance);
}

}  // namespace CollisionAgents
