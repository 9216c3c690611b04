// k-DOP trees, OBB trees, box fitting and the box overlap test.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <set>

#include "phbase/librarytest.h"
#include "phcollide/kdoptree.h"
#include "phcollide/meshfixtures.h"
#include "phcollide/obboverlap.h"
#include "phcollide/obbtree.h"
#include "phcollide/primitivefixtures.h"

namespace {

class BvTreeTest : public LibraryTest {};

// A soup of n random triangles.
void addRandomSoup(phTriangleStore& store, std::mt19937& rng, int n) {
    // Centres span 40 units in x and z but only 8 in y, which gives a flat cloud. Each triangle
    // has three vertices of its own, so the 16-bit indices limit n to 21845.
    std::uniform_real_distribution<f32> centre(-20.0f, 20.0f), corner(-1.0f, 1.0f);
    std::vector<f32> vertices;
    std::vector<IndexTriangle> triangles;
    for (int t = 0; t < n; ++t) {
        const f32 cx = centre(rng), cy = centre(rng) * 0.2f, cz = centre(rng);
        // A vertex takes four floats, the last one unused here; addVertices below is given the
        // number of vertices, not of floats.
        for (int k = 0; k < 3; ++k) vertices.insert(vertices.end(), {cx + corner(rng), cy + corner(rng), cz + corner(rng), 0});
        triangles.push_back({{static_cast<u16>(3 * t), static_cast<u16>(3 * t + 1), static_cast<u16>(3 * t + 2)}});
    }
    store.addVertices(vertices.data(), static_cast<u32>(3 * n));
    store.addTriangles(triangles.data(), static_cast<u32>(n));
}

// Compares without a tolerance, so a parent's bounds must be at least as wide as its child's to
// the last bit.
bool kdopContains(const Kdop& outer, const Kdop& inner) {
    for (int i = 0; i < Kdop::DIRECTION_COUNT; ++i)
        if (inner.min[i] < outer.min[i] || inner.max[i] > outer.max[i]) return false;
    return true;
}

// Every node holds its subtree; returns the leaves' triangles and the depth.
void checkKdop(const BvTreeNode* node, const phTriangleStore& g, std::set<const IndexTriangle*>& leaves, int depth,
               int& maxDepth) {
    maxDepth = std::max(maxDepth, depth);
    if (node->triangle) {
        Kdop own;
        // Works out the triangle's own bounds from the mesh, so the leaf is checked against the
        // geometry and not against the tree's own numbers.
        Kdop::fromTriangle(own, &g.getVertices()->x, node->triangle->indices);
        EXPECT_TRUE(kdopContains(node->kdop, own));
        leaves.insert(node->triangle);
        return;
    }
    for (const BvTreeNode* child : {node->first, node->second}) {
        // A node without a triangle must have both children. A failed ASSERT leaves only this
        // call, so the callers go on with the other branches.
        ASSERT_TRUE(child);
        EXPECT_TRUE(kdopContains(node->kdop, child->kdop));
        checkKdop(child, g, leaves, depth + 1, maxDepth);
    }
}

// Every node's box, placed by the product of the relative transforms from
// the root, holds its triangles' corners.
void checkObb(const ObbTreeNode* node, const Transform& parent, const phTriangleStore& g,
              std::set<const IndexTriangle*>& leaves, std::vector<u16>& corners) {
    // Follows the relative transforms down from the root, so an error in any of them shows in all
    // nodes below it. The rotation is also compared with the one stored in the node's own box.
    Transform place;
    parent.mul(place, node->relative);
    for (int k = 0; k < 3; ++k)
        for (int r = 0; r < 3; ++r)
            EXPECT_NEAR(place.rotationAt(r, k), node->obb.transform.rotationAt(r, k), 1e-3f);
    // Collects the corners of the whole subtree: three for a leaf, those of both children for an
    // inner node.
    std::vector<u16> own;
    if (node->triangle) {
        leaves.insert(node->triangle);
        own.assign(node->triangle->indices, node->triangle->indices + 3);
    } else {
        for (const ObbTreeNode* child : {node->first, node->second}) checkObb(child, place, g, leaves, own);
    }
    // In the box's own frame the test is simple: each coordinate may be at most the half extent
    // away from zero, plus 1e-3 for rounding along the chain of products.
    Transform inverse;
    place.getInverse(inverse);
    for (u16 v : own) {
        Vector4 local;
        inverse.transformPoint(local, g.getVertex(v));
        for (int k = 0; k < 3; ++k) EXPECT_LE(std::fabs(local[k]), node->obb.halfExtents[k] + 1e-3f);
    }
    // Hands the corners up, so each box above is tested against every corner below it and not just
    // against its children's boxes.
    corners.insert(corners.end(), own.begin(), own.end());
}

TEST_F(BvTreeTest, TreesHoldTheirTrianglesOnRandomMeshes) {
    std::mt19937 rng(2);
    for (int trial = 0; trial < 5; ++trial) {
        phTriangleStore soup;
        addRandomSoup(soup, rng, 300);
        KdopTreeHolder kdop(soup);
        std::set<const IndexTriangle*> leaves;
        int depth = 0;
        checkKdop(kdop.root, soup, leaves, 0, depth);
        // The set holds pointers into the store, so a size equal to the triangle count means that
        // no triangle is missing from the leaves.
        EXPECT_EQ(leaves.size(), soup.getTriangleCount());

        ObbTreeHolder obb(soup);
        std::set<const IndexTriangle*> obbLeaves;
        std::vector<u16> corners;
        // The root has no parent, so it starts from the identity and its relative transform is its
        // full placement.
        checkObb(obb.root, kIdentityTransform, soup, obbLeaves, corners);
        EXPECT_EQ(obbLeaves.size(), soup.getTriangleCount());
    }
}

TEST_F(BvTreeTest, OverlapQueryMatchesBruteForce) {
    std::mt19937 rng(4);
    phTriangleStore soup;
    addRandomSoup(soup, rng, 500);
    KdopTreeHolder tree(soup);
    std::uniform_real_distribution<f32> u(-20.0f, 20.0f);
    for (int q = 0; q < 50; ++q) {
        // Query centres are drawn from the same flat region as the soup, y scaled by 0.2 as well,
        // so that spheres tend to meet triangles.
        const f32 centre[4] = {u(rng), u(rng) * 0.2f, u(rng), 0};
        Kdop query;
        Kdop::fromSphere(query, centre, 3.0f, 0.1f);
        std::vector<const IndexTriangle*> found;
        const u8 any = KdopTree::queryOverlaps(query, found, tree.root);
        std::set<const IndexTriangle*> expected;
        for (u32 t = 0; t < soup.getTriangleCount(); ++t) {
            Kdop own;
            Kdop::fromTriangle(own, &soup.getVertices()->x, soup.getTriangle(t).indices);
            bool overlaps = true;
            // Intervals that only touch count as overlapping, and one separated direction is
            // enough to rule a triangle out.
            for (int i = 0; i < Kdop::DIRECTION_COUNT; ++i)
                overlaps = overlaps && !(own.max[i] < query.min[i] || own.min[i] > query.max[i]);
            if (overlaps) expected.insert(&soup.getTriangle(t));
        }
        // Compared as sets because the order in which the tree visits its leaves is not part of
        // the result.
        EXPECT_EQ(std::set<const IndexTriangle*>(found.begin(), found.end()), expected) << q;
        EXPECT_EQ(any != 0, !expected.empty()) << q;
    }
}

TEST_F(BvTreeTest, SmallAndDegenerateMeshes) {
    phTriangleStore one;
    const f32 v[12] = {0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0};
    one.addVertices(v, 3);
    const IndexTriangle t{{0, 1, 2}};
    one.addTriangles(&t, 1);
    KdopTreeHolder single(one);
    ASSERT_TRUE(single.root);
    EXPECT_EQ(single.root->triangle, &one.getTriangle(0));
    // The corners are (0, 0, 0), (1, 0, 0) and (0, 1, 0), so the largest x is 1.
    EXPECT_FLOAT_EQ(single.root->kdop.max[0], 1.0f);

    // Thousands of triangles with one centroid: the tree ends, 1 against
    // n - 1 at the root, and stays shallow.
    phTriangleStore same;
    same.addVertices(v, 3);
    // All copies share three vertices, so the centroids are equal and no plane can separate them.
    std::vector<IndexTriangle> copies(5000, t);
    same.addTriangles(copies.data(), 5000);
    KdopTreeHolder kdop(same);
    std::set<const IndexTriangle*> leaves;
    int depth = 0;
    checkKdop(kdop.root, same, leaves, 0, depth);
    EXPECT_EQ(leaves.size(), 5000u);
    // If every split were 1 against n - 1, the tree would be 4999 levels deep. Even halving needs
    // about 13, so 64 leaves room while ruling out the chain.
    EXPECT_LE(depth, 64);
    ObbTreeHolder obb(same);
    ASSERT_TRUE(obb.root->first && obb.root->second);
    // One child of the root being a leaf is the 1 against n - 1 split, here for the OBB tree.
    EXPECT_TRUE(obb.root->first->triangle || obb.root->second->triangle);
}

TEST_F(BvTreeTest, BoxOverlap) {
    // Half extents, so the boxes are 2 wide and, unturned, touch when their centres are 2 apart on
    // one axis. With 2.01 the gap is 0.01, which counts as apart at tolerance 0 but not at 0.01.
    const Vector4 unit(1, 1, 1);
    struct Case {
        const char* name;
        Transform relative;
        f32 tolerance;
        bool disjoint;
    } cases[] = {
        {"touching faces", translation(2, 0, 0), 0.0f, false},
        {"small gap", translation(2.01f, 0, 0), 0.0f, true},
        {"gap within the tolerance", translation(2.01f, 0, 0), 0.01f, false},
        {"apart along a diagonal", translation(2.1f, 2.1f, 0), 0.0f, true},
        {"overlapping", translation(1.5f, 0.5f, -0.5f), 0.0f, false},
    };
    for (const Case& c : cases) EXPECT_EQ(ObbOverlap::disjointRelative(c.relative, unit, unit, c.tolerance), c.disjoint) << c.name;

    // Two boxes turned 45 degrees about different axes, apart only along the
    // cross product of their edges.
    Transform a = kIdentityTransform, b = kIdentityTransform;
    // A quaternion takes half the angle: 0.3927 is an eighth of pi, for a turn of 45 degrees. This
    // box turns about z and the next about y.
    a.setRotation(Quaternion(std::cos(0.3927f), 0, 0, std::sin(0.3927f)));
    b.setRotation(Quaternion(std::cos(0.3927f), 0, std::sin(0.3927f), 0));
    // Each turned box reaches sqrt(2) along x, so they separate there by 0.1. Along a's face
    // normal (1, 1, 0) / sqrt(2) the centres are about 2.07 apart while the reaches add up to 1 +
    // 1.71, so the face normals alone would report an overlap.
    b.translation[0] = 2.0f * std::sqrt(2.0f) + 0.1f;
    Transform relative;
    EXPECT_TRUE(ObbOverlap::disjoint(a, b, relative, unit, unit, 0.0f));

    // B's box sits off its body's origin and the body is turned a quarter
    // about z: the box's offset turns with the body.
    Transform quarterTurn = kIdentityTransform;
    // 0.7854 is a quarter of pi, half of the 90 degree turn. A cube turned this far lines up with
    // the axes again, so only the position of its centre matters below.
    quarterTurn.setRotation(Quaternion(std::cos(0.7854f), 0, 0, std::sin(0.7854f)));
    struct Placed {
        const char* name;
        f32 bodyX;
        Transform box;
        bool disjoint;
    } placed[] = {
        {"offset turned aside", 1.5f, translation(0.6f, 0, 0), false},
        {"offset turned away", 1.9f, translation(0, -0.6f, 0), true},
    };
    // In the first case the offset (0.6, 0, 0) turns to (0, 0.6, 0), leaving the centres 1.5 apart
    // in x: overlap, where an unturned offset would give 2.1. In the second, (0, -0.6, 0) turns to
    // (0.6, 0, 0) and 1.9 + 0.6 = 2.5 is beyond 2, while unturned it would stay at 1.9.
    for (const Placed& c : placed) {
        Transform body = quarterTurn;
        body.translation[0] = c.bodyX;
        EXPECT_EQ(ObbOverlap::disjointPlaced(kIdentityTransform, body, c.box, unit, unit, 0.0f), c.disjoint) << c.name;
    }
}

}  // namespace
